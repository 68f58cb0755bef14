// Hostile window records: sizes, positions and fonts beyond any display, and memory that runs out.
#include <gtest/gtest.h>

#include <climits>

#include "runtime/window/WindowBuilder.h"
#include "tests/runtime/window/WindowHarness.h"

namespace runtime {
namespace {

using window_testing::CheckBoxRecord;
using window_testing::Harness;
using window_testing::kKey;
using window_testing::kLabel;
using window_testing::WindowRecord;

// Opens the record's window with two byte variables; the harness records the errors.
struct Opened {
  explicit Opened(const windef::Window& record, std::size_t largest_allocation = kNoAllocationLimit)
      : harness(window_testing::DefinitionBytes(record)) {
    harness.Context().SetLargestAllocation(largest_allocation);
    handle = DeclareWindow(kKey, kLabel, {&a, &b, nullptr});
    OpenWindow(handle);
  }
  Harness harness;
  std::uint8_t a = 0, b = 0;
  WindowHandle handle = 0;
};

void ExpectRefusedWith536(Opened& opened) {
  ASSERT_EQ(opened.harness.Errors().size(), 1u);
  EXPECT_EQ(opened.harness.Errors()[0].number, ErrorNumber::SystemResourcesExceeded);
  EXPECT_EQ(opened.harness.OpenOf(opened.handle), nullptr);
  EXPECT_TRUE(opened.harness.Display().LiveSurfaces().empty()) << "a refused window leaves no surface";
}

TEST(WindowBoundsTest, AWindowLargerThanAnyDisplayIsError536) {
  struct Case {
    const char* what;
    std::uint32_t units;
    windef::Position position;
  };
  const Case cases[] = {
      {"874,774,784 dialog units wide", windef::WindowFlagsA::UnitsDialog, {0, 0, 874'774'784, 100}},
      {"one pixel over the widest", windef::WindowFlagsA::UnitsPixels, {0, 0, kMaxClientSide + 1, 100}},
      {"one pixel over the tallest", windef::WindowFlagsA::UnitsPixels, {0, 0, 100, kMaxClientSide + 1}},
      {"INT_MAX millimetres", windef::WindowFlagsA::UnitsMillimetres, {0, 0, INT_MAX, INT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    windef::Window record = WindowRecord({});
    record.flags_a = c.units;
    record.position = c.position;
    Opened opened(record);
    ExpectRefusedWith536(opened);
  }
}

// The framebuffer's allocation failing (here: over the context's limit) is
// error 536 for the opening, not an abort; with the memory back it opens.
TEST(WindowBoundsTest, AFramebufferThatCannotBeAllocatedIsError536) {
  const windef::Window record = WindowRecord({CheckBoxRecord(3, {10, 10, 80, 20}, "three")});
  constexpr std::size_t kFrameBytes = 300 * 200 * sizeof(Rgba);
  Opened opened(record, kFrameBytes - 1);
  ExpectRefusedWith536(opened);
  opened.harness.ClearErrors();
  opened.harness.Context().SetLargestAllocation(kFrameBytes);
  OpenWindow(opened.handle);
  EXPECT_TRUE(opened.harness.Errors().empty());
  ASSERT_NE(opened.harness.OpenOf(opened.handle), nullptr);
  EXPECT_EQ(opened.harness.Open(opened.handle).ClientSize(), (Size{300, 200}));
}

TEST(WindowBoundsTest, BitmapAllocationIsRefusedOverItsLimitOrBeyondMemory) {
  EXPECT_FALSE(Bitmap::Allocate(10, 10, {}, 399).has_value());
  ASSERT_TRUE(Bitmap::Allocate(10, 10, {}, 400).has_value());
  EXPECT_EQ(Bitmap::Allocate(10, 10, {}, 400)->GetSize(), (Size{10, 10}));
  EXPECT_FALSE(Bitmap::Allocate(INT_MAX, INT_MAX).has_value()) << "16 EiB cannot be had";
  EXPECT_TRUE(Bitmap::Allocate(-5, INT_MAX, {}, 0).has_value()) << "an empty bitmap needs nothing";
}

// A font bigger than kMaxFontPoints measures the dialog units as the largest
// font does: the window is laid out with the clamped size.
TEST(WindowBoundsTest, AHugeFontIsClampedToTheLargestSize) {
  auto dialog = [](std::uint8_t points) {
    windef::Window record = WindowRecord({CheckBoxRecord(3, {10, 10, 80, 20}, "three")});
    record.flags_a = windef::WindowFlagsA::UnitsDialog;
    record.position = {0, 0, 100, 50};
    record.font = windef::FontRecord{};
    record.font->size = points;
    return record;
  };
  Opened largest(dialog(kMaxFontPoints));
  Opened huge(dialog(250));
  ASSERT_TRUE(largest.harness.Errors().empty());
  ASSERT_TRUE(huge.harness.Errors().empty());
  const Window& window = huge.harness.Open(huge.handle);
  EXPECT_EQ(window.ClientSize(), largest.harness.Open(largest.handle).ClientSize());
  EXPECT_EQ(window.Find(3)->Bounds(), largest.harness.Open(largest.handle).Find(3)->Bounds());
}

// Controls at the ends of the coordinate range are clamped into
// +-kMaxCoordinate; the window opens, paints and takes clicks without an
// overflow (the sanitizer build traps one).
TEST(WindowBoundsTest, ControlsAtExtremePositionsAreClampedAndPaint) {
  windef::Window record = WindowRecord({
      CheckBoxRecord(3, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, "far"),
      CheckBoxRecord(4, {INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX}, "over all"),
      window_testing::ButtonRecord(5, {-10, -10, INT_MIN + 1, 40}),
  });
  record.position = {INT_MAX, INT_MIN + 1, 300, 200};
  Opened opened(record);
  ASSERT_TRUE(opened.harness.Errors().empty());
  Window& window = opened.harness.Open(opened.handle);
  EXPECT_EQ(window.Find(3)->Bounds(), (Rect{kMaxCoordinate, kMaxCoordinate, kMaxCoordinate, kMaxCoordinate}));
  EXPECT_EQ(window.Find(4)->Bounds(), (Rect{-kMaxCoordinate, -kMaxCoordinate, kMaxCoordinate, kMaxCoordinate}));
  EXPECT_EQ(window.Find(5)->Bounds(), (Rect{-10, -10, -kMaxCoordinate, 40}));
  opened.harness.ClickAt({150, 100});
  opened.harness.RunLoop();
  EXPECT_TRUE(opened.harness.Errors().empty());
  EXPECT_EQ(opened.b, 0) << "control 4 lies wholly above and left of the window";
}

}  // namespace
}  // namespace runtime
