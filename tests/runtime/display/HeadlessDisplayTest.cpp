// Tests of the headless display: queued input, the idle handler, running out, presenting.
#include "runtime/display/headless/HeadlessDisplay.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

using Type = InputEvent::Type;

// Opaque and distinct, so each pixel shows which Present wrote it.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Options for a surface with a title and the given client size; every other field keeps its
// default.
SurfaceOptions Dialog(Size client) {
  SurfaceOptions options;
  options.title = "Caption";
  options.client = client;
  return options;
}

// A default display is 1920x1080 at kDefaultDpi and the default scale; the constructor sets the
// three otherwise.
TEST(HeadlessDisplayTest, ScreenIsWhatItWasMadeWith) {
  HeadlessDisplay standard;
  EXPECT_EQ(standard.ScreenSize(), (Size{1920, 1080}));
  EXPECT_EQ(standard.Dpi(), kDefaultDpi);
  EXPECT_EQ(standard.Scale(), DeviceScale{});
  HeadlessDisplay large({800, 600}, 144, DeviceScale{180});
  EXPECT_EQ(large.ScreenSize(), (Size{800, 600}));
  EXPECT_EQ(large.Dpi(), 144);
  EXPECT_EQ(large.Scale(), DeviceScale{180});
}

// A test changes a surface's DPI or its scale; the other stays what the
// surface's window last said it is at.
TEST(HeadlessDisplayTest, AChangeOfDpiOrScaleKeepsTheOther) {
  HeadlessDisplay display({800, 600}, 120, DeviceScale::Whole(2));
  const SurfaceId surface = display.CreateSurface(Dialog({100, 50}));
  display.SetSurfaceScale(surface, 144, DeviceScale{180}, {150, 75});
  // SetSurfaceScale also resizes the client area to the size it is given.
  EXPECT_EQ(display.Surface(surface)->options.client, (Size{150, 75}));
  display.ChangeScale(surface, DeviceScale::Whole(3));
  display.ChangeDpi(surface, 192);
  auto first = display.NextInput();
  auto second = display.NextInput();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->type, InputEvent::Type::ScaleChanged);
  EXPECT_EQ(first->dpi, 144);
  EXPECT_EQ(first->scale, DeviceScale::Whole(3));
  EXPECT_EQ(second->dpi, 192);
  // The second event keeps scale 180 from SetSurfaceScale, not the 3 that ChangeScale queued, just
  // as the first kept DPI 144: a queued change does not alter what the window last reported.
  EXPECT_EQ(second->scale, DeviceScale{180});
}

TEST(HeadlessDisplayTest, QueuedInputComesBackInOrder) {
  HeadlessDisplay display;
  const SurfaceId surface = display.CreateSurface(Dialog({100, 50}));
  // Click queues a move, a press and a release at one point, and PressKey a key down and a key up
  // with the same shift, so six events come back.
  display.Click(surface, {7, 9});
  display.PressKey(surface, Key::Tab, true);
  InputEvent close;
  close.type = Type::CloseRequest;
  close.surface = surface;
  display.QueueInput(close);

  struct Expected {
    Type type;
    Point position;
    Key key;
    bool shift;
  };
  const Expected expected[] = {{Type::MouseMove, {7, 9}, Key::Other, false},
                               {Type::MouseDown, {7, 9}, Key::Other, false},
                               {Type::MouseUp, {7, 9}, Key::Other, false},
                               {Type::KeyDown, {}, Key::Tab, true},
                               {Type::KeyUp, {}, Key::Tab, true},
                               {Type::CloseRequest, {}, Key::Other, false}};
  for (const Expected& e : expected) {
    auto event = display.NextInput();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, e.type);
    EXPECT_EQ(event->surface, surface);
    EXPECT_EQ(event->position, e.position);
    EXPECT_EQ(event->key, e.key);
    EXPECT_EQ(event->shift, e.shift);
  }
  // An empty queue yields nothing without counting as running out; running out comes from Idle
  // finding nothing, as the next tests show.
  EXPECT_FALSE(display.NextInput());
  EXPECT_FALSE(display.RanOutOfInput()) << "an empty poll is not running out";
}

TEST(HeadlessDisplayTest, IdleHandlerFeedsInputThenTheDisplayRunsOut) {
  HeadlessDisplay display;
  int idle_calls = 0;
  display.SetIdleHandler([&] {
    ++idle_calls;
    // The handler queues a keystroke on its first two calls only, so the third Idle finds nothing,
    // returns false and marks the display run out.
    if (idle_calls <= 2) display.PressKey(1, Key::Space, false, " ");
  });
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(display.Idle());
    auto event = display.NextInput();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->key, Key::Space);
    EXPECT_EQ(event->text, " ");
    auto release = display.NextInput();  // a keystroke is the key going down and coming up
    ASSERT_TRUE(release);
    EXPECT_EQ(release->type, Type::KeyUp);
  }
  EXPECT_FALSE(display.RanOutOfInput());
  EXPECT_FALSE(display.Idle());
  EXPECT_TRUE(display.RanOutOfInput());
  EXPECT_EQ(idle_calls, 3);
  // Out for good: input queued afterwards is not delivered, the handler is not asked again.
  display.PressKey(1, Key::Enter);
  EXPECT_FALSE(display.Idle());
  EXPECT_FALSE(display.NextInput());
  EXPECT_EQ(idle_calls, 3);
}

// With no idle handler, Idle on an emptied queue runs out at once; the two NextInput calls drain
// the key's down and up.
TEST(HeadlessDisplayTest, WithoutAHandlerAnEmptyQueueRunsOut) {
  HeadlessDisplay display;
  display.PressKey(1, Key::Escape);
  EXPECT_TRUE(display.NextInput());
  EXPECT_TRUE(display.NextInput());
  EXPECT_FALSE(display.Idle());
  EXPECT_TRUE(display.RanOutOfInput());
}

TEST(HeadlessDisplayTest, PresentOfAPartUpdatesOnlyThatPart) {
  HeadlessDisplay display;
  const SurfaceId surface = display.CreateSurface(Dialog({8, 6}));
  display.Present(surface, Bitmap(8, 6, kRed), {0, 0, 8, 6});
  // Rects are x, y, width, height: this part covers x 2 to 4 and y 1 to 4, and only those pixels
  // turn blue.
  const Rect part{2, 1, 3, 4};
  display.Present(surface, Bitmap(8, 6, kBlue), part);
  const auto* record = display.Surface(surface);
  ASSERT_TRUE(record);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(record->frame.At(x, y), part.Contains({x, y}) ? kBlue : kRed) << x << "," << y;
    }
  }
  // Each Present is recorded by its rect in call order, and PresentCount counts the calls.
  EXPECT_EQ(record->presented, (std::vector<Rect>{{0, 0, 8, 6}, part}));
  EXPECT_EQ(display.PresentCount(), 2);
}

TEST(HeadlessDisplayTest, PresentIsClippedToTheSurface) {
  HeadlessDisplay display;
  const SurfaceId surface = display.CreateSurface(Dialog({4, 4}));
  display.Present(surface, Bitmap(4, 4, kRed), {2, -3, 10, 5});
  const auto* record = display.Surface(surface);
  // {2, -3, 10, 5} spans x 2 to 12 and y -3 to 2; clipped to the 4x4 surface that is x 2 to 4 and
  // y 0 to 2, so row 2 stays unpainted.
  EXPECT_EQ(record->presented.back(), (Rect{2, 0, 2, 2}));
  EXPECT_EQ(record->frame.At(3, 1), kRed);
  EXPECT_NE(record->frame.At(3, 2), kRed);
}

TEST(HeadlessDisplayTest, SurfacesKeepTheirOptionsAndOutliveDestruction) {
  HeadlessDisplay display;
  const SurfaceId dialog = display.CreateSurface(Dialog({100, 50}));
  SurfaceOptions box_options = Dialog({60, 30});
  box_options.position = Point{5, 6};
  box_options.kind = SurfaceKind::MessageBox;
  box_options.owner = dialog;
  const SurfaceId box = display.CreateSurface(box_options);
  const SurfaceId third = display.CreateSurface(Dialog({10, 10}));
  // Id 0 marks a failed create, as the next test shows, so a created surface must not get it.
  EXPECT_NE(dialog, 0u);
  EXPECT_NE(box, dialog);
  EXPECT_EQ(display.LiveSurfaces(), (std::vector<SurfaceId>{dialog, box, third}));
  display.DestroySurface(box);
  EXPECT_EQ(display.LiveSurfaces(), (std::vector<SurfaceId>{dialog, third}));
  // A destroyed surface leaves LiveSurfaces, which keeps creation order, but its record stays,
  // with its options and a frame of the client size.
  const auto* record = display.Surface(box);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->destroyed);
  EXPECT_EQ(record->options.kind, SurfaceKind::MessageBox);
  EXPECT_EQ(record->options.owner, dialog);
  EXPECT_EQ(record->options.position, (Point{5, 6}));
  EXPECT_EQ(record->frame.GetSize(), (Size{60, 30}));
  EXPECT_EQ(display.Surface(999), nullptr);
}

TEST(HeadlessDisplayTest, FailNextCreateFailsOnlyTheNextOne) {
  HeadlessDisplay display;
  display.FailNextCreate();
  // The forced failure returns 0 and leaves no live surface; the next create succeeds, and a
  // zero-width client fails on its own.
  EXPECT_EQ(display.CreateSurface(Dialog({10, 10})), 0u);
  EXPECT_TRUE(display.LiveSurfaces().empty());
  EXPECT_NE(display.CreateSurface(Dialog({10, 10})), 0u);
  EXPECT_EQ(display.CreateSurface(Dialog({0, 10})), 0u) << "an empty client area";
}

// Which monitor's work area a window goes in. The monitors: two side by side
// of different heights (a gap below the smaller), and the whole screen that
// RandR still lists as the output's monitor beside the two it was split into.
TEST(HeadlessDisplayTest, WorkAreaIsThatOfTheMonitorHoldingThePointElseThePrimary) {
  // Per the cases, a point inside several monitors, or equally near several, goes to the smaller;
  // (4000, 10) is 1120 from both right and whole, so right's panel_less is expected.
  const Rect left{0, 0, 1280, 1024}, right{1280, 0, 1600, 1200}, whole{0, 0, 2880, 1200};
  const Rect panel_less{1280, 30, 1600, 1170};
  struct Case {
    const char* what;
    std::optional<Point> near;
    Rect expected;
  };
  const Case cases[] = {
      {"no point: the primary", std::nullopt, panel_less},
      {"a point on the left", Point{100, 100}, left},
      {"a point on the right", Point{2000, 1100}, panel_less},
      {"a point below the left one: only the whole screen holds it", Point{600, 1150}, whole},
      {"a point off the screen to the right: the nearest", Point{4000, 10}, panel_less},
      {"a point above the left one: of two as near, the smaller", Point{10, -50}, left},
  };
  // Built with only a size, so before SetMonitors the work area is the full screen rect.
  HeadlessDisplay display({2880, 1200});
  EXPECT_EQ(display.WorkArea(std::nullopt), whole) << "without monitors set, the screen";
  // Each monitor is its rect, a work area and a primary flag; an empty work area makes the result
  // the monitor's own rect, as the left cases show, and right is the primary.
  display.SetMonitors({{whole, {}, false}, {left, {}, false}, {right, panel_less, true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(display.WorkArea(c.near), c.expected);
  }
}

}  // namespace
}  // namespace runtime
