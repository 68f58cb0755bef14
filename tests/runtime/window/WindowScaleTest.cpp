// A window whose surface changes scale: laid out again at the new DPI, it looks as one opened there and keeps its state.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "resources/ProgramControls.h"
#include "runtime/Runtime.h"
#include "runtime/window/ControlKind.h"
#include "tests/runtime/window/WindowHarness.h"

namespace runtime {

void PrintTo(const Rect& r, std::ostream* out) { *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}"; }

namespace {

using testing_support::HeadlessRuntime;

// Where two frames differ, for a failure message; "" when they are equal.
std::string Difference(const Bitmap& actual, const Bitmap& expected) {
  std::ostringstream out;
  if (actual.GetSize() != expected.GetSize()) {
    out << actual.Width() << " x " << actual.Height() << " instead of " << expected.Width() << " x "
        << expected.Height();
    return out.str();
  }
  int differing = 0;
  std::optional<Point> first;
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      if (actual.At(x, y) == expected.At(x, y)) continue;
      if (!first) first = Point{x, y};
      ++differing;
    }
  }
  if (differing == 0) return {};
  out << differing << " pixels differ, the first at " << first->x << ", " << first->y;
  return out.str();
}

Control* SwitchRegion(Window& window) {
  for (const auto& control : window.Controls()) {
    if (control->Kind() == ControlKind::Region) return control.get();
  }
  return nullptr;
}

// The program brought to one state from the keyboard: the switch turned on
// (its message answered), the focus on check box 2 and Space held down on it.
void SwitchOnAndHoldSpaceOnBox2(HeadlessRuntime& driver) {
  driver.Then([&] {
    driver.PressKey(Key::Tab);
    driver.PressKey(Key::Space);
  });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 1 = 1");
    driver.PressKeyOnMessage(Key::Enter);
  });
  driver.Then([&] {
    driver.PressKey(Key::Tab);
    driver.Display().KeyDown(driver.ProgramSurface(), Key::Space);
  });
}

// What the program window shows in that state when it opens at `dpi`.
Bitmap FrameOpenedAt(int dpi) {
  HeadlessRuntime driver(ProgramResources(), {1920, 1080}, dpi);
  Bitmap frame;
  SwitchOnAndHoldSpaceOnBox2(driver);
  driver.Then([&] {
    frame = driver.ProgramFrame();
    driver.PressKey(Key::Escape);
  });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  return frame;
}

// 96 -> 192 -> 144: after each change the window shows what one opened at
// that DPI in the same state shows, and the state is the same: the switch on,
// the focus and the press on check box 2, whose release then clicks it.
TEST(WindowScaleTest, AfterEachChangeTheProgramWindowIsTheOneOpenedAtThatDpi) {
  struct Step {
    int dpi;
    Bitmap expected;
  };
  std::vector<Step> steps{{192, FrameOpenedAt(192)}, {144, FrameOpenedAt(144)}};
  ASSERT_NE(steps[0].expected.GetSize(), steps[1].expected.GetSize());

  HeadlessRuntime driver(ProgramResources());
  SwitchOnAndHoldSpaceOnBox2(driver);
  // Each step checks what the change before it did (none for the first), then makes the next change.
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    driver.Then([&, i] {
      if (i > 0) {
        const Step& step = steps[i - 1];
        SCOPED_TRACE(testing::Message() << step.dpi << " DPI");
        Window& window = driver.ProgramWindow();
        EXPECT_EQ(window.Dpi(), step.dpi);
        EXPECT_EQ(driver.Display().Surface(window.Surface())->dpi, step.dpi) << "the display was told the new DPI";
        EXPECT_EQ(window.Focus(), window.Find(windef::kByVariable2Control));
        EXPECT_EQ(Difference(driver.ProgramFrame(), step.expected), "");
        const Control* region = SwitchRegion(window);
        EXPECT_TRUE(region && region->Bounds() == window.Find(windef::kByVariable1Control)->Bounds()) << "the switch lies over its check box";
      }
      if (i < steps.size()) {
        driver.Display().ChangeDpi(driver.ProgramSurface(), steps[i].dpi);
      } else {
        driver.Display().KeyUp(driver.ProgramSurface(), Key::Space);
      }
    });
  }
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 2 = 1") << "the press held through the changes clicks on release";
    driver.PressKeyOnMessage(Key::Enter);
  });
  driver.Then([&] {
    // The tab order still has the switch in its check box's place.
    driver.PressKey(Key::Tab, true);
    driver.PressKey(Key::Space);
  });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 1 = 0");
    driver.PressKeyOnMessage(Key::Enter);
  });
  driver.Then([&] { driver.PressKey(Key::Escape); });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
}

// The program window and its message box, as shown while the box is open.
struct Shown {
  Bitmap window;
  Bitmap box;
};

// A message box open while both surfaces change scale is laid out again as
// well, and OK then gives the focus back to the switch.
TEST(WindowScaleTest, AnOpenMessageBoxAndItsOwnerFollowTheirSurfaces) {
  constexpr int kDpi = 192;
  auto open_box = [](HeadlessRuntime& driver) {
    driver.Then([&] {
      driver.PressKey(Key::Tab);
      driver.PressKey(Key::Space);
    });
  };
  auto shown = [](HeadlessRuntime& driver) {
    return Shown{driver.ProgramFrame(), driver.Display().Surface(driver.MessageSurface())->frame};
  };

  Shown expected;
  {
    HeadlessRuntime reference(ProgramResources(), {1920, 1080}, kDpi);
    open_box(reference);
    reference.Then([&] {
      expected = shown(reference);
      reference.PressKeyOnMessage(Key::Enter);
    });
    reference.Then([&] { reference.PressKey(Key::Escape); });
    reference.Run(Quindle);
  }

  HeadlessRuntime driver(ProgramResources());
  open_box(driver);
  driver.Then([&] {
    driver.Display().ChangeDpi(driver.MessageSurface(), kDpi);
    driver.Display().ChangeDpi(driver.ProgramSurface(), kDpi);
  });
  driver.Then([&] {
    const Shown now = shown(driver);
    EXPECT_EQ(Difference(now.box, expected.box), "") << "the message box";
    EXPECT_EQ(Difference(now.window, expected.window), "") << "the window under it";
    EXPECT_EQ(driver.MessageText(), "Variable 1 = 1");
    driver.PressKeyOnMessage(Key::Enter);
  });
  driver.Then([&] {
    Window& window = driver.ProgramWindow();
    EXPECT_EQ(window.Focus(), SwitchRegion(window)) << "the focus went back to the switch";
    driver.PressKey(Key::Escape);
  });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
}

// A window that cannot be laid out at the DPI asked for (here it would be
// larger than any window may be) stays as it was, and tells the display so.
TEST(WindowScaleTest, AWindowThatCannotFollowKeepsItsDpiAndFrame) {
  HeadlessRuntime driver(ProgramResources());
  Bitmap before;
  driver.Then([&] {
    before = driver.ProgramFrame();
    driver.Display().ChangeDpi(driver.ProgramSurface(), 20 * kDefaultDpi);
  });
  driver.Then([&] {
    Window& window = driver.ProgramWindow();
    EXPECT_EQ(window.Dpi(), kDefaultDpi);
    EXPECT_EQ(driver.Display().Surface(window.Surface())->dpi, kDefaultDpi);
    EXPECT_EQ(Difference(driver.ProgramFrame(), before), "");
    driver.PressKey(Key::Tab);
    driver.PressKey(Key::Space);
  });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 1 = 1") << "the window still works";
    driver.PressKeyOnMessage(Key::Enter);
  });
  driver.Then([&] { driver.PressKey(Key::Escape); });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
}

// Controls the program places at run time keep the values it gave, in the
// window's units (dialog units here, measured by the font at each DPI): laid
// out again at another DPI, they land where the same values put them in a
// window opened at that DPI.
TEST(WindowScaleTest, PlacesGivenAtRunTimeAreKeptInTheWindowsUnits) {
  windef::Window record = window_testing::WindowRecord({window_testing::CheckBoxRecord(3, {10, 20, windef::kNotGiven, 12},
                                                                                       "Box")});
  record.flags_a = windef::WindowFlagsA::UnitsDialog;
  const std::vector<std::byte> definition = window_testing::DefinitionBytes(record);
  struct Placed {
    int number;
    const char* x;
    const char* y;
    const char* width;
    const char* height;
  };
  const std::vector<Placed> placed{{10, "7", "3.5", "40", "8.25"}, {11, "-2.125", "100", "0.5", "1"}};
  // Each control's rectangle, and the check box's, in a window at `dpi`;
  // with `change_to`, opened at 96 DPI and laid out again at that one.
  auto rectangles = [&](int dpi, std::optional<int> change_to) {
    window_testing::Harness harness(definition, {1920, 1080}, dpi);
    std::uint8_t variable = 0;
    WindowHandle handle = DeclareWindow(window_testing::kKey, window_testing::kLabel, {&variable, nullptr});
    OpenWindow(handle);
    for (const Placed& p : placed) {
      CreateControl(p.number, ControlKind::Image);
      SetProperty(p.number, Prop::Xpos, p.x);
      SetProperty(p.number, Prop::Ypos, p.y);
      SetProperty(p.number, Prop::Width, p.width);
      SetProperty(p.number, Prop::Height, p.height);
    }
    Window& window = harness.Open(handle);
    if (change_to) {
      EXPECT_TRUE(window.ChangeDpi(*change_to).has_value());
    }
    std::vector<Rect> found{window.Find(3)->Bounds()};
    for (const Placed& p : placed) found.push_back(window.Find(p.number)->Bounds());
    EXPECT_TRUE(harness.Errors().empty());
    return found;
  };
  for (int dpi : {120, 192}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    EXPECT_EQ(rectangles(kDefaultDpi, dpi), rectangles(dpi, std::nullopt));
  }
}

// A control the program laid exactly over another by copying its place
// (as the switch does over its check box) stays exactly over it at every
// DPI, as in a window opened there, though the check box's size comes from
// its text and the copied values, read at 96 DPI, need not map onto it.
TEST(WindowScaleTest, AControlCopiedOverAnotherStaysOverIt) {
  windef::Window record = window_testing::WindowRecord(
      {window_testing::CheckBoxRecord(3, {10, 20, windef::kNotGiven, windef::kNotGiven}, "Copied box")});
  record.flags_a = windef::WindowFlagsA::UnitsDialog;
  window_testing::Harness harness(window_testing::DefinitionBytes(record));
  std::uint8_t variable = 0;
  WindowHandle handle = DeclareWindow(window_testing::kKey, window_testing::kLabel, {&variable, nullptr});
  OpenWindow(handle);
  const int image = CreateControl(0, ControlKind::Image);
  for (int property : {Prop::Xpos, Prop::Ypos, Prop::Width, Prop::Height}) {
    SetProperty(image, property, GetProperty(3, property));
  }
  Window& window = harness.Open(handle);
  ASSERT_EQ(window.Find(image)->Bounds(), window.Find(3)->Bounds());
  for (int dpi = 100; dpi <= 300; dpi += 4) {
    ASSERT_TRUE(window.ChangeDpi(dpi).has_value());
    EXPECT_EQ(window.Find(image)->Bounds(), window.Find(3)->Bounds()) << "at " << dpi << " DPI";
  }
}

}  // namespace
}  // namespace runtime
