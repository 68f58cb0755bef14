// A window drawn at a device scale: twice the size at 2, and then the window of scale 1 drawn sharper; pictures at the scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "resources/ProgramControls.h"
#include "runtime/Runtime.h"
#include "runtime/paint/Blend.h"
#include "runtime/paint/Resample.h"
#include "runtime/picture/PictureLoader.h"
#include "runtime/window/ControlKind.h"
#include "runtime/window/ImageControl.h"
#include "runtime/window/WindowAccessibility.h"
#include "tests/support/HeadlessRuntime.h"

namespace runtime {
namespace {

using testing_support::HeadlessRuntime;

// The program's window and its message box, as the switch's click left them.
struct Shown {
  Bitmap window;
  Bitmap box;
  Rect switch_image;    // the image control, in device pixels
  Size picture;         // the picture it shows
  bool exact_2x = false;  // that picture is the embedded 2x one, pixel for pixel
  bool picture_in_frame = false;  // the frame shows it there, composited over the face
  int text_dpi = 0;               // what every control with text renders it at
};

const ImageControl* SwitchImage(const Window& window) {
  for (const auto& control : window.Controls()) {
    if (control->Kind() == ControlKind::Image && control->IsVisible()) {
      return static_cast<const ImageControl*>(control.get());
    }
  }
  return nullptr;
}

// Whether `frame` shows `picture` centred in `area`, composited over the window's face.
bool ShowsPicture(const Bitmap& frame, const Bitmap& picture, Rect area) {
  const Point at = area.CentredCorner(picture.GetSize());
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (frame.At(at.x + x, at.y + y) != BlendOver(kWindowFace, picture.At(x, y))) return false;
    }
  }
  return true;
}

// The program opened at `scale`, the switch clicked once (its message open).
Shown OpenedAt(DeviceScale scale) {
  HeadlessRuntime driver(ProgramResources(), {3840, 2160}, kDefaultDpi, {}, scale);
  Shown shown;
  driver.Then([&] {
    Window& window = driver.ProgramWindow();
    const ImageControl* image = SwitchImage(window);
    EXPECT_TRUE(image && image->Picture());
    if (!image || !image->Picture()) return;
    driver.ClickAt(image->DeviceBounds().Centre());
  });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 1 = 1") << "a click at the switch's device pixels hits it";
    Window& window = driver.ProgramWindow();
    const ImageControl* image = SwitchImage(window);
    if (image && image->Picture()) {
      shown.switch_image = image->DeviceBounds();
      shown.picture = image->Picture()->GetSize();
      auto embedded = LoadPicture("~Slider-On@2x.png", driver.Context().Modules());
      shown.exact_2x = embedded && *embedded == *image->Picture();
      shown.picture_in_frame = ShowsPicture(driver.ProgramFrame(), *image->Picture(), shown.switch_image);
    }
    for (const auto& control : window.Controls()) {
      if (!control->TextFont()) continue;
      const int dpi = control->TextFont()->Dpi();
      EXPECT_TRUE(shown.text_dpi == 0 || shown.text_dpi == dpi) << "control " << control->Number();
      shown.text_dpi = dpi;
    }
    shown.window = driver.ProgramFrame();
    shown.box = driver.Display().Surface(driver.MessageSurface())->frame;
    driver.PressKeyOnMessage(Key::Enter);
  });
  driver.Then([&] { driver.PressKey(Key::Escape); });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
  return shown;
}

// How far a frame drawn at scale 2 and reduced by two with a box filter is
// from the frame drawn at scale 1: the mean absolute difference of a channel
// (0 to 255), and the share of pixels where some channel differs by more
// than kFar. Text is hinted and antialiased at each size on its own, so its
// edges differ a little; a window drawn at scale 1 and enlarged, text not
// rendered at the larger size, or pictures at their stored size fail both.
struct Closeness {
  double mean = 0;
  double far_share = 0;
};
constexpr int kFar = 96;

Closeness Compare(const Bitmap& at2, const Bitmap& at1) {
  auto reduced = Resample(at2, at1.GetSize());
  EXPECT_TRUE(reduced);
  if (!reduced) return {255, 1};
  double sum = 0;
  int far = 0;
  for (int y = 0; y < at1.Height(); ++y) {
    for (int x = 0; x < at1.Width(); ++x) {
      const Rgba a = reduced->At(x, y), b = at1.At(x, y);
      const int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
      sum += dr + dg + db;
      if (std::max({dr, dg, db}) > kFar) ++far;
    }
  }
  const double pixels = static_cast<double>(at1.Width()) * at1.Height();
  return {sum / (3 * pixels), far / pixels};
}

TEST(WindowDeviceScaleTest, AtScaleTwoTheWindowIsTwiceAsLargeAndReducedByTwoIsTheWindowAtOne) {
  const Shown one = OpenedAt(DeviceScale::Whole(1));
  const Shown two = OpenedAt(DeviceScale::Whole(2));
  ASSERT_EQ(one.window.GetSize(), (Size{552, 298}));
  EXPECT_EQ(two.window.GetSize(), (Size{1104, 596})) << "exactly twice, not laid out again at 192 DPI";
  EXPECT_EQ(two.box.GetSize(), (Size{one.box.Width() * 2, one.box.Height() * 2}));
  ASSERT_EQ(two.window.GetSize(), (Size{1104, 596}));
  EXPECT_EQ(two.text_dpi, 2 * kDefaultDpi) << "text rendered at twice the size, not enlarged";
  // Bounds over what was measured (window 0.55 and 0.21%, message box 3.54
  // and 1.68%: the box is mostly text, whose antialiased edges differ).
  const struct {
    const char* what;
    const Bitmap& at2;
    const Bitmap& at1;
    double mean, far_share;
  } cases[] = {{"window", two.window, one.window, 1.5, 0.005}, {"message box", two.box, one.box, 5.0, 0.025}};
  for (const auto& each : cases) {
    const Closeness closeness = Compare(each.at2, each.at1);
    std::printf("%s at 2 reduced, against 1: mean difference %.2f of 255, %.2f%% of pixels over %d\n", each.what,
                closeness.mean, 100 * closeness.far_share, kFar);
    EXPECT_LT(closeness.mean, each.mean) << each.what;
    EXPECT_LT(closeness.far_share, each.far_share) << each.what;
  }
}

// The switch at each scale: its rectangle mapped edge by edge, its picture
// the stored size times the scale, the 2x picture itself at 2, in the frame.
TEST(WindowDeviceScaleTest, TheSwitchShowsItsPictureAtTheScale) {
  const struct {
    DeviceScale scale;
    Size picture;
    bool exact_2x;
  } cases[] = {
      {DeviceScale::Whole(1), {26, 16}, false},
      {DeviceScale{150}, {33, 20}, false},
      {DeviceScale{180}, {39, 24}, false},
      {DeviceScale::Whole(2), {52, 32}, true},
      {DeviceScale::Whole(3), {78, 48}, false},
  };
  const Shown one = OpenedAt(DeviceScale::Whole(1));
  for (const auto& each : cases) {
    SCOPED_TRACE(ToString(each.scale));
    const Shown shown = OpenedAt(each.scale);
    EXPECT_EQ(shown.picture, each.picture);
    EXPECT_EQ(shown.exact_2x, each.exact_2x);
    EXPECT_TRUE(shown.picture_in_frame);
    EXPECT_EQ(shown.switch_image, each.scale.Map(one.switch_image)) << "the same logical rectangle, mapped";
    EXPECT_EQ(shown.window.GetSize(), each.scale.Map(one.window.GetSize()));
  }
}

// The program's first frame at `scale`.
Bitmap FirstFrameAt(DeviceScale scale) {
  HeadlessRuntime driver(ProgramResources(), {3840, 2160}, kDefaultDpi, {}, scale);
  Bitmap frame;
  driver.Then([&] {
    frame = driver.ProgramFrame();
    driver.PressKey(Key::Escape);
  });
  driver.Run(Quindle);
  return frame;
}

// A window whose surface changes scale while it is open shows what one
// opened at that scale shows, and the display is told the new size.
TEST(WindowDeviceScaleTest, AChangeOfScaleRedrawsTheWindowAsOpenedAtTheScale) {
  const DeviceScale steps[] = {DeviceScale::Whole(2), DeviceScale{180}, DeviceScale::Whole(1)};
  HeadlessRuntime driver(ProgramResources(), {3840, 2160});
  std::size_t step = 0;
  std::function<void()> next = [&] {
    if (step > 0) {
      const DeviceScale scale = steps[step - 1];
      SCOPED_TRACE(ToString(scale));
      const Window& window = driver.ProgramWindow();
      EXPECT_EQ(window.Scale(), scale);
      EXPECT_EQ(window.Dpi(), kDefaultDpi) << "the font DPI stays";
      const auto* surface = driver.Display().Surface(window.Surface());
      EXPECT_EQ(surface->scale, scale) << "the display was told";
      EXPECT_EQ(surface->options.client, window.ClientSize());
      const ImageControl* image = SwitchImage(window);
      ASSERT_TRUE(image && image->Picture());
      auto expected = LoadPictureAt("~Slider-Off.png", driver.Context().Modules(), scale);
      ASSERT_TRUE(expected);
      EXPECT_EQ(*image->Picture(), *expected) << "the picture was loaded again for the scale";
      EXPECT_TRUE(ShowsPicture(driver.ProgramFrame(), *expected, image->DeviceBounds()));
      EXPECT_TRUE(driver.ProgramFrame() == FirstFrameAt(scale)) << "the window opened at that scale";
    }
    if (step < std::size(steps)) {
      driver.Display().ChangeScale(driver.ProgramSurface(), steps[step++]);
      driver.Then(next);
    } else {
      driver.PressKey(Key::Escape);
    }
  };
  driver.Then(next);
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
}

// Assistive technology sees the window and its controls where the screen
// shows them: in device pixels, which is what a magnifier zooms to.
TEST(WindowDeviceScaleTest, AccessibleExtentsAreInDevicePixels) {
  HeadlessRuntime driver(ProgramResources(), {3840, 2160}, kDefaultDpi, {}, DeviceScale::Whole(2));
  driver.Then([&] {
    const Window& window = driver.ProgramWindow();
    const AccessibleWindow described = DescribeWindow(window, {100, 50}, true);
    EXPECT_EQ(described.bounds, (Rect{100, 50, 1104, 596}));
    ASSERT_FALSE(described.children.empty());
    for (const AccessibleNode& node : described.children) {
      const Control* control = window.Find(node.id);
      ASSERT_TRUE(control);
      const Rect logical = control->Bounds();
      EXPECT_EQ(node.bounds, (Rect{2 * logical.x, 2 * logical.y, 2 * logical.width, 2 * logical.height}))
          << node.name;
    }
    driver.PressKey(Key::Escape);
  });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
}

}  // namespace
}  // namespace runtime
