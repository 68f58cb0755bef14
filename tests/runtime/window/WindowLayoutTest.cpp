// Where the window and its controls land: every pixel follows from the font's measured metrics and the window's units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "app/ProgramResources.h"
#include "resources/ProgramWindow.h"
#include "runtime/paint/Font.h"
#include "runtime/window/WindowBuilder.h"
#include "tests/runtime/window/WindowHarness.h"

namespace runtime {

// Checks where a window and its controls land by working out each rectangle on its own and
// comparing it with what the runtime builds. ExpectedProgramLayout derives the program window from
// the measured font through Rounded, and OpenedProgramLayout opens that window in a headless
// runtime and reads back the surface options and control bounds. The two are compared at several
// DPIs and checked to grow in proportion. Other tests open harness records in each unit kind, let
// the display place an unpositioned window, and count painted pixels to see control marks scale.
// The PrintTo overloads let gtest print Rect and Size in failures.
void PrintTo(const Rect& r, std::ostream* out) { *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}"; }
void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }

namespace {

using window_testing::Harness;

// value * m / d rounded to the nearest, for the non-negative values of a layout.
int Rounded(std::int64_t value, std::int64_t m, std::int64_t d) {
  // Adding d before dividing by 2d rounds halves up: Rounded(5, 3, 2) is (30 + 2) / 4 = 8 for 7.5.
  // The 64-bit arguments keep value * m from overflowing int.
  return static_cast<int>((2 * value * m + d) / (2 * d));
}

// The expected and opened layouts share this shape so they can be compared field by field. The
// position is optional because the display may choose it.
struct Layout {
  Size client;
  std::optional<Point> position;
  std::map<int, Rect> controls;  // by control number
};

// The program window as the rules place it, from the window font's own metrics.
Layout ExpectedProgramLayout(int dpi, Size screen) {
  FontRequest font_request;
  font_request.face = "Segoe UI";
  font_request.points = 10;
  auto font = runtime::Fonts().Open(font_request, dpi);
  if (!font) throw std::runtime_error("the window font does not open: " + font.error());
  const Font& f = **font;
  // This is the average letter width, halved and rounded up. A 364-pixel run gives 364 / 26 = 14,
  // then (14 + 1) / 2 = 7.
  const int w = (f.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  const int h = f.Height();
  // A horizontal unit is a quarter of w (2w / 8) and a vertical unit an eighth of h. With w = 7
  // and h = 20, x(276) = 483 and y(140) = 350.
  auto x = [&](int units) { return Rounded(units, 2 * w, 8); };
  auto y = [&](int units) { return Rounded(units, h, 8); };

  Layout layout;
  layout.client = {x(276), y(140)};
  // With a 483 x 350 client on 1920 x 1080 the origin is (718, 365); integer division drops the
  // half pixel.
  layout.position = Point{(screen.width - layout.client.width) / 2, (screen.height - layout.client.height) / 2};
  layout.controls[1] = {x(223), y(118), x(42), y(14)};
  // Controls 2 to 4 take their widths from text or from four average letters rather than from
  // units. Their height is a line and a quarter, h + h / 4, e.g. 25 for h = 20.
  layout.controls[2] = {x(13), y(18), f.TextWidth("Variable Number 1"), h + h / 4};
  layout.controls[3] = {x(86), y(18), 4 * w, h + h / 4};
  layout.controls[4] = {x(13), y(38), f.TextWidth(" Variable Number 2") + 4 * w, h + h / 4};
  return layout;
}

// The program window as the runtime opens it from the program's own resources.
Layout OpenedProgramLayout(int dpi, Size screen) {
  // The harness is local, so the window is closed and released before it is destroyed at return.
  testing_support::HeadlessRuntime harness(ProgramResources(), screen, dpi);
  std::uint8_t v1 = 0, v2 = 0;
  WindowHandle handle = DeclareWindow(windef::kProgramWindowKey, windef::kProgramWindowLabel, {&v1, &v2, nullptr});
  OpenWindow(handle);
  Window* window = harness.OpenOf(handle);
  // Throwing lets the helper return a value; gtest reports the uncaught exception as a failure of
  // the calling test.
  if (!window || !harness.Errors().empty()) throw std::runtime_error("the program window did not open");
  Layout layout;
  const auto* surface = harness.Display().Surface(window->Surface());
  layout.client = surface->options.client;
  layout.position = surface->options.position;
  for (const auto& control : window->Controls()) layout.controls[control->Number()] = control->Bounds();
  EXPECT_EQ(window->ClientSize(), layout.client) << "the frame is the client area's size";
  EXPECT_EQ(surface->options.title, "Caption");
  EXPECT_EQ(surface->options.kind, SurfaceKind::Dialog);
  for (const auto& control : window->Controls()) {
    EXPECT_TRUE(control->TextFont() && control->TextFont()->Request().points == 10) << "control " << control->Number() << " uses the window's font";
  }
  CloseWindow(handle);
  ReleaseWindow(handle);
  return layout;
}

class ProgramLayoutTest : public testing::TestWithParam<int> {};

TEST_P(ProgramLayoutTest, EveryRectangleFollowsFromTheFontMetrics) {
  const Size screen{1920, 1080};
  Layout expected = ExpectedProgramLayout(GetParam(), screen);
  Layout opened = OpenedProgramLayout(GetParam(), screen);
  EXPECT_EQ(opened.client, expected.client);
  ASSERT_TRUE(opened.position) << "a centred window has its place chosen, not left to the display";
  EXPECT_EQ(*opened.position, *expected.position) << "centred on the screen";
  // Together with the loop this also catches a missing control, because operator[] inserts a zero
  // Rect that then fails to compare equal.
  ASSERT_EQ(opened.controls.size(), 4u);
  for (const auto& [number, rect] : expected.controls) EXPECT_EQ(opened.controls[number], rect) << "control " << number;
}

INSTANTIATE_TEST_SUITE_P(Dpi, ProgramLayoutTest, testing::Values(96, 120, 144));

TEST(ProgramLayoutScaleTest, AtALargerDpiTheWholeWindowGrowsInProportion) {
  Layout small = OpenedProgramLayout(96, {1920, 1080});
  Layout large = OpenedProgramLayout(144, {1920, 1080});
  // The font's metrics are whole pixels, so the growth is 1.5 only near enough.
  auto near = [](int from, int to) { return to > from && std::abs(2 * to - 3 * from) <= from * 3 / 10; };
  EXPECT_TRUE(near(small.client.width, large.client.width)) << small.client.width << " -> " << large.client.width;
  EXPECT_TRUE(near(small.client.height, large.client.height)) << small.client.height << " -> " << large.client.height;
  for (const auto& [number, rect] : small.controls) {
    const Rect& grown = large.controls[number];
    EXPECT_TRUE(near(rect.x, grown.x) && near(rect.y, grown.y) && near(rect.width, grown.width) &&
                near(rect.height, grown.height))
        << "control " << number << ": " << testing::PrintToString(rect) << " -> " << testing::PrintToString(grown);
  }
}

// A window and a check box in each kind of unit, both with every position and
// size given, and the same check box with none given.
struct UnitsCase {
  const char* what;
  std::uint32_t units;
  int dpi;
  // Each coordinate v becomes v * m / d, rounded. Millimetres at 96 DPI use 960 / 254, which is 96
  // pixels per 25.4 mm scaled by ten to stay integral. Dialog units use m = 2w and d = 8.
  std::int64_t mx, my, d;  // 0: from the window font (dialog units)
};

TEST(WindowUnitsTest, PositionsAndSizesAreConvertedInTheWindowsUnits) {
  // For example, in millimetres at 96 DPI the width 201 becomes (2·201·960 + 254) / 508 = 760
  // pixels.
  const UnitsCase cases[] = {
      {"pixels", windef::WindowFlagsA::UnitsPixels, 96, 1, 1, 1},
      {"millimetres", windef::WindowFlagsA::UnitsMillimetres, 96, 960, 960, 254},
      {"millimetres at 144 dpi", windef::WindowFlagsA::UnitsMillimetres, 144, 1440, 1440, 254},
      {"thousandths", windef::WindowFlagsA::UnitsThousandthsOfInch, 120, 120, 120, 1000},
      {"dialog units", windef::WindowFlagsA::UnitsDialog, 96, 0, 0, 8},
  };
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.what);
    windef::Control given = window_testing::CheckBoxRecord(1, {37, 23, 41, 11}, "Box");
    // Box 2 leaves x and y as kNotGiven, so only its size is converted and its corner lands at 0,
    // 0.
    windef::Control left_out = window_testing::CheckBoxRecord(2, {windef::kNotGiven, windef::kNotGiven, 29, 9});
    windef::Window record = window_testing::WindowRecord({given, left_out});
    record.flags_a = c.units;
    record.position = {31, 17, 201, 133};
    std::uint8_t a = 0, b = 0;
    Harness harness(window_testing::DefinitionBytes(record), {1920, 1080}, c.dpi);
    WindowHandle handle = DeclareWindow(window_testing::kKey, window_testing::kLabel, {&a, &b, nullptr});
    OpenWindow(handle);
    ASSERT_NE(harness.OpenOf(handle), nullptr);

    std::int64_t mx = c.mx, my = c.my;
    if (mx == 0) {
      // The runtime's default font, since the record gives none.
      FontRequest font_request;
      font_request.face = std::string(kDefaultFontFace);
      font_request.points = kDefaultFontPoints;
      auto font = harness.Context().GetFonts().Open(font_request, c.dpi);
      ASSERT_TRUE(font);
      // This is the same width rule as the program layout, doubled so that with d = 8 one unit is
      // a quarter of the average width.
      mx = 2 * (((*font)->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2);
      my = (*font)->Height();
    }
    auto x = [&](int v) { return Rounded(v, mx, c.d); };
    auto y = [&](int v) { return Rounded(v, my, c.d); };
    const auto* surface = harness.Display().Surface(harness.Open(handle).Surface());
    EXPECT_EQ(surface->options.client, (Size{x(201), y(133)}));
    ASSERT_TRUE(surface->options.position);
    EXPECT_EQ(*surface->options.position, (Point{x(31), y(17)})) << "a given position wins over centring";
    EXPECT_EQ(harness.Control(handle, 1).Bounds(), (Rect{x(37), y(23), x(41), y(11)}));
    EXPECT_EQ(harness.Control(handle, 2).Bounds(), (Rect{0, 0, x(29), y(9)})) << "a position not given is 0";
  }
}

TEST(WindowUnitsTest, AWindowWithoutPositionOrCentreIsPlacedByTheDisplay) {
  windef::Window record = window_testing::WindowRecord({});
  // With no position and no centring flag the surface options carry no position, and pixel units
  // pass 120 x 80 through unchanged.
  record.position = {windef::kNotGiven, windef::kNotGiven, 120, 80};
  Harness harness(window_testing::DefinitionBytes(record));
  WindowHandle handle = DeclareWindow(window_testing::kKey, window_testing::kLabel, {nullptr});
  OpenWindow(handle);
  const auto* surface = harness.Display().Surface(harness.Open(handle).Surface());
  EXPECT_FALSE(surface->options.position);
  EXPECT_EQ(surface->options.client, (Size{120, 80}));
}

// The marks that controls draw follow the DPI: the check box square, the
// push button's frame and the inset of its focus mark, all given for 96 DPI
// and rounded in proportion. Measured in the painted frame.
TEST(ControlScaleTest, CheckBoxSquareButtonFrameAndFocusInsetFollowTheDpi) {
  struct Case {
    int dpi;
    int box, frame, inset;
  };
  // Each value is its 96 DPI size scaled by dpi / 96 and rounded half up. At 120 DPI, 13 becomes
  // 16.25, so 16, and the 1-pixel frame stays 1. At 144 DPI, 19.5 becomes 20 and the inset 4.5
  // becomes 5.
  const Case cases[] = {{96, 13, 1, 3}, {120, 16, 1, 4}, {144, 20, 2, 5}, {192, 26, 2, 6}};
  constexpr Rgba kBoxBorder{0x33, 0x33, 0x33, 0xFF};
  constexpr Rgba kFocusedFrame{0x00, 0x78, 0xD7, 0xFF};
  constexpr Rgba kButtonFace{0xE1, 0xE1, 0xE1, 0xFF};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
    Harness harness(window_testing::DefinitionBytes(window_testing::WindowRecord(
                        {window_testing::ButtonRecord(1, {10, 10, 80, 60}),
                         window_testing::CheckBoxRecord(3, {10, 80, 120, 40}, "three")})),
                    {1920, 1080}, c.dpi);
    std::uint8_t v = 0;
    WindowHandle handle = DeclareWindow(window_testing::kKey, window_testing::kLabel, {&v, nullptr});
    OpenWindow(handle);
    harness.Then([&] {
      const Bitmap& frame = harness.Display().Surface(harness.Open(handle).Surface())->frame;
      const Rect box = harness.Control(handle, 3).Bounds();
      int border = 0;
      // This counts border-coloured pixels down the control's leftmost column. Only the square's
      // left side should match there, so the count is the square's height.
      for (int y = box.Top(); y < box.Bottom(); ++y) border += frame.At(box.x, y) == kBoxBorder ? 1 : 0;
      EXPECT_EQ(border, c.box) << "the square's left side";

      // The button is focused, so its frame is blue; its text lies lower down.
      const Rect button = harness.Control(handle, 1).Bounds();
      int frame_width = 0;
      while (frame.At(button.Centre().x, button.y + frame_width) == kFocusedFrame) ++frame_width;
      EXPECT_EQ(frame_width, c.frame);
      // Between the frame and the inset the diagonal must show the plain face, so the focus mark
      // begins exactly at the inset.
      for (int k = c.frame; k < c.inset; ++k) EXPECT_EQ(frame.At(button.x + k, button.y + k), kButtonFace) << k;
      EXPECT_EQ(frame.At(button.x + c.inset, button.y + c.inset), kWindowText) << "the focus mark's corner";
    });
    harness.RunLoop();
  }
}

}  // namespace
}  // namespace runtime
