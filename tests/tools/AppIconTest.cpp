// The program's icon at the sizes it is installed at and at odd ones: its
// shapes land where the design puts them, scaled, centred and in its colours.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/AppIcon.h"

namespace tools {
namespace {

constexpr int kSizes[] = {kMinIconSize, 48, 64, 100, 128, 256};

// The pixel whose square holds the design point (x, y) at `size` pixels.
runtime::Rgba PixelAt(const runtime::Bitmap& icon, double x, double y) {
  const double scale = icon.Width() / kIconDesignSize;
  return icon.At(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

TEST(AppIcon, ShapesSitWhereTheDesignPutsThemInTheirColours) {
  constexpr runtime::Rgba kClear{0, 0, 0, 0};
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const runtime::Bitmap icon = DrawAppIcon(size);
    ASSERT_EQ(icon.Width(), size);
    ASSERT_EQ(icon.Height(), size);
    const double middle_y = (kIconTrack.top + kIconTrack.bottom) / 2;
    const double track_only_x = (kIconTrack.left + kIconKnob.centre_x - kIconKnob.radius) / 2;
    EXPECT_EQ(PixelAt(icon, track_only_x, middle_y), kIconTrackColor);
    EXPECT_EQ(PixelAt(icon, kIconKnob.centre_x, kIconKnob.centre_y), kIconKnobColor);
    // Above and below the track, and the corners, stay clear.
    EXPECT_EQ(PixelAt(icon, kIconDesignSize / 2, kIconTrack.top / 2).a, 0);
    EXPECT_EQ(PixelAt(icon, kIconDesignSize / 2, (kIconTrack.bottom + kIconDesignSize) / 2).a, 0);
    EXPECT_EQ(icon.At(0, 0).a, kClear.a);
    EXPECT_EQ(icon.At(size - 1, size - 1).a, kClear.a);
  }
}

// The design is symmetric about its middle row, so every bitmap must be: a
// pixel centre taken at the wrong place (its corner, say) breaks this.
TEST(AppIcon, TopAndBottomHalvesMirrorEachOther) {
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const runtime::Bitmap icon = DrawAppIcon(size);
    for (int y = 0; y < size / 2; ++y) {
      for (int x = 0; x < size; ++x) {
        ASSERT_EQ(icon.At(x, y), icon.At(x, size - 1 - y)) << "x " << x << ", y " << y;
      }
    }
  }
}

// The area the track covers (the sum of alphas) and the knob covers (how far
// each pixel's red has moved from the track's towards white) match the
// shapes' areas scaled to the size, within the smoothing's rounding.
TEST(AppIcon, CoveredAreasMatchTheShapesAtEverySize) {
  const double height = kIconTrack.bottom - kIconTrack.top;
  const double track_area =
      (kIconTrack.right - kIconTrack.left - height) * height + std::numbers::pi * height * height / 4;
  const double knob_area = std::numbers::pi * kIconKnob.radius * kIconKnob.radius;
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const runtime::Bitmap icon = DrawAppIcon(size);
    const double scale = size / kIconDesignSize;
    double track = 0, knob = 0;
    for (const runtime::Rgba& pixel : icon.Pixels()) {
      track += pixel.a / 255.0;
      knob += (pixel.r - kIconTrackColor.r) / double(kIconKnobColor.r - kIconTrackColor.r);
    }
    EXPECT_NEAR(track, track_area * scale * scale, track_area * scale * scale * 0.01);
    EXPECT_NEAR(knob, knob_area * scale * scale, knob_area * scale * scale * 0.02);
  }
}

}  // namespace
}  // namespace tools
