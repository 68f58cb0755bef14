// Tests of the title bar and border a display draws itself: the caption, no buttons, active and inactive looks.
#include "runtime/paint/DialogFramePainter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/paint/Color.h"
#include "runtime/paint/Fonts.h"

namespace runtime {
namespace {

int Lightness(Rgba pixel) { return pixel.r + pixel.g + pixel.b; }

// A frame as the Wayland display lays it out at a DPI: a border round a title
// bar 28 units high over a client area, painted from a face-coloured start.
struct PaintedFrame {
  Bitmap bitmap;
  Rect bar;
  int border;
};

PaintedFrame Paint(std::string_view caption, FrameState state, int dpi) {
  Fonts fonts(std::nullopt);
  DialogFramePainter painter(fonts);
  const int scale = dpi / 96;
  const int border = scale;
  auto bitmap = Bitmap::Allocate(320 * scale, 120 * scale, kWindowFace);
  EXPECT_TRUE(bitmap);
  const Rect bar{border, border, bitmap->GetSize().width - 2 * border, 28 * scale};
  painter.PaintFrame(*bitmap, bar, caption, state, dpi);
  return {std::move(*bitmap), bar, border};
}

// The darkest pixel of a rectangle, and how many pixels differ from `face` in it.
struct Ink {
  Rgba darkest{255, 255, 255, 255};
  int marked = 0;
};

Ink InkIn(const Bitmap& bitmap, Rect area, Rgba face) {
  Ink ink;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const Rgba pixel = bitmap.At(x, y);
      if (pixel == face) continue;
      ++ink.marked;
      if (Lightness(pixel) < Lightness(ink.darkest)) ink.darkest = pixel;
    }
  }
  return ink;
}

TEST(DialogFramePainterTest, CaptionAtTheLeftNoButtonsAndAUniformBorder) {
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    const PaintedFrame frame = Paint("Caption", FrameState::Active, dpi);
    const Bitmap& bitmap = frame.bitmap;
    const Size size = bitmap.GetSize();
    // The border: one colour all round, neither the face nor the bar's.
    const Rgba border = bitmap.At(0, 0);
    EXPECT_NE(border, kWindowFace);
    EXPECT_NE(border, kWhite);
    for (int x = 0; x < size.width; ++x) {
      ASSERT_EQ(bitmap.At(x, 0), border) << x;
      ASSERT_EQ(bitmap.At(x, size.height - 1), border) << x;
    }
    for (int y = 0; y < size.height; ++y) {
      ASSERT_EQ(bitmap.At(0, y), border) << y;
      ASSERT_EQ(bitmap.At(size.width - 1, y), border) << y;
    }
    // The caption in the window text's colour, in the left third of the bar.
    const Rect left{frame.bar.x, frame.bar.y, frame.bar.width / 3, frame.bar.height};
    const Ink caption = InkIn(bitmap, left, kWhite);
    EXPECT_GT(caption.marked, 20 * dpi / 96);
    EXPECT_EQ(caption.darkest, kWindowText);
    // The rest of the bar, where buttons would be, is bare.
    const Rect right{frame.bar.x + frame.bar.width / 3, frame.bar.y, frame.bar.width - frame.bar.width / 3,
                     frame.bar.height};
    EXPECT_EQ(InkIn(bitmap, right, kWhite).marked, 0);
  }
}

TEST(DialogFramePainterTest, AnEmptyCaptionLeavesTheBarBare) {
  const PaintedFrame frame = Paint("", FrameState::Active, 96);
  EXPECT_EQ(InkIn(frame.bitmap, frame.bar, kWhite).marked, 0);
}

TEST(DialogFramePainterTest, AnInactiveFrameIsGreyed) {
  const PaintedFrame active = Paint("Caption", FrameState::Active, 96);
  const PaintedFrame inactive = Paint("Caption", FrameState::Inactive, 96);
  // A lighter border, and a caption in grey: its darkest pixel is lighter
  // than the active one's, though the same letters sit in the same place.
  EXPECT_GT(Lightness(inactive.bitmap.At(0, 0)), Lightness(active.bitmap.At(0, 0)));
  const Ink active_ink = InkIn(active.bitmap, active.bar, kWhite);
  const Ink inactive_ink = InkIn(inactive.bitmap, inactive.bar, kWhite);
  EXPECT_GT(inactive_ink.marked, 0);
  EXPECT_GT(Lightness(inactive_ink.darkest), Lightness(active_ink.darkest));
  EXPECT_LT(Lightness(inactive_ink.darkest), Lightness(kWhite));
}

}  // namespace
}  // namespace runtime
