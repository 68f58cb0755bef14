// Mapping logical edges to device pixels, reading a scale as users write it, and resampling pictures.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "runtime/paint/DeviceScale.h"
#include "runtime/paint/Resample.h"

namespace runtime {
namespace {

TEST(DeviceScaleTest, EdgesMapOnTheirOwnSoNeighboursNeitherGapNorOverlap) {
  const struct {
    int per120;
    Rect logical;
    Rect device;
  } cases[] = {
      {120, {3, 5, 26, 16}, {3, 5, 26, 16}},
      {240, {3, 5, 26, 16}, {6, 10, 52, 32}},
      {180, {0, 0, 26, 16}, {0, 0, 39, 24}},
      {180, {1, 1, 26, 16}, {2, 2, 39, 24}},   // 1.5 rounds up to 2, 40.5 to 41
      {180, {1, 0, 1, 1}, {2, 0, 1, 2}},       // edges 1.5 -> 2 and 3: one pixel wide
      {150, {1, 1, 1, 1}, {1, 1, 2, 2}},       // edges 1.25 -> 1 and 2.5 -> 3
      {180, {-3, -1, 2, 1}, {-4, -1, 3, 1}},  // -4.5 rounds up to -4, -1.5 to -1
  };
  for (const auto& each : cases) {
    const DeviceScale scale{each.per120};
    EXPECT_EQ(scale.Map(each.logical), each.device) << each.per120 << " " << each.logical.x;
  }
  // Controls side by side at every offset and width: at each fractional
  // scale the right edge of one is the left edge of the next.
  for (int per120 : {132, 150, 180, 210}) {
    const DeviceScale scale{per120};
    for (int x = -20; x < 20; ++x) {
      for (int width = 1; width < 9; ++width) {
        const Rect left = scale.Map(Rect{x, 0, width, 1});
        const Rect right = scale.Map(Rect{x + width, 0, 3, 1});
        EXPECT_EQ(left.Right(), right.Left()) << per120 << " at " << x << " width " << width;
      }
    }
  }
  // Extreme edges saturate instead of overflowing.
  EXPECT_EQ(kMaxDeviceScale.Edge(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
  EXPECT_EQ(kMaxDeviceScale.Edge(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
  EXPECT_EQ(DeviceScale{180}.DeviceDpi(96), 144);
  EXPECT_EQ(DeviceScale{150}.DeviceDpi(97), 121);
}

TEST(DeviceScaleTest, ReadsWholeAndFractionalScalesAndRefusesTheRest) {
  const struct {
    const char* text;
    int per120;  // 0: refused
  } cases[] = {
      {"1", 120}, {"2", 240}, {"1.5", 180}, {"1.25", 150}, {"0.5", 60}, {"8", 960}, {"1.3333", 160},
      {"0", 0}, {"-1", 0}, {"0.4", 0}, {"8.5", 0}, {"1000", 0}, {"nan", 0}, {"inf", 0}, {"", 0}, {"2x", 0},
      {" 2", 0}, {"1e400", 0}, {"abc", 0},
      // Read exactly and without the locale: no comma, sign or second point; no overflow past any digit count.
      {".5", 60}, {"2.", 240}, {"1.99999999999", 240}, {"1,5", 0}, {"+2", 0}, {"1.2.3", 0}, {".", 0},
      {"99999999999999999999999", 0}, {"2.00000000000000000000001", 240},
  };
  for (const auto& each : cases) {
    auto scale = ParseDeviceScale(each.text);
    if (each.per120 == 0) {
      EXPECT_FALSE(scale) << each.text;
    } else {
      ASSERT_TRUE(scale) << each.text << ": " << scale.error();
      EXPECT_EQ(scale->per120, each.per120) << each.text;
    }
  }
  EXPECT_EQ(ToString(DeviceScale{180}), "1.5");
}

Bitmap Filled(int width, int height, Rgba color) { return Bitmap(width, height, color); }

TEST(ResampleTest, ReducesByAreaAndEnlargesBilinearlyWithoutBleedingTransparentColour) {
  // Halving averages each 2 x 2 block: a checkerboard of black and white becomes grey.
  Bitmap checks(4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) checks.At(x, y) = (x + y) % 2 ? kWhite : Rgba{0, 0, 0, 255};
  }
  auto halved = Resample(checks, {2, 1});
  ASSERT_TRUE(halved);
  EXPECT_EQ(halved->At(0, 0), (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(halved->At(1, 0), (Rgba{128, 128, 128, 255}));
  // A one-pixel line reduced by 3 is kept as a lighter line, not dropped.
  Bitmap line = Filled(9, 1, kWhite);
  line.At(4, 0) = {0, 0, 0, 255};
  auto thirds = Resample(line, {3, 1});
  ASSERT_TRUE(thirds);
  EXPECT_EQ(thirds->At(1, 0), (Rgba{170, 170, 170, 255}));
  // Enlarging interpolates between pixel centres and holds the edges.
  Bitmap ramp(2, 1);
  ramp.At(0, 0) = {0, 0, 0, 255};
  ramp.At(1, 0) = {200, 200, 200, 255};
  auto wide = Resample(ramp, {4, 1});
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->At(0, 0).r, 0);
  EXPECT_EQ(wide->At(1, 0).r, 50);
  EXPECT_EQ(wide->At(2, 0).r, 150);
  EXPECT_EQ(wide->At(3, 0).r, 200);
  // A transparent pixel's colour does not tint its opaque neighbour.
  Bitmap edge(2, 1);
  edge.At(0, 0) = {255, 0, 0, 0};
  edge.At(1, 0) = {0, 0, 255, 255};
  for (Size size : {Size{1, 1}, Size{3, 1}, Size{5, 2}}) {
    auto resized = Resample(edge, size);
    ASSERT_TRUE(resized);
    for (Rgba pixel : resized->Pixels()) {
      if (pixel.a != 0) {
        EXPECT_EQ(pixel.r, 0) << size.width;
      }
    }
  }
  // The same size is a copy; nothing from nothing or to nothing, or beyond the limit.
  EXPECT_EQ(*Resample(checks, checks.GetSize()), checks);
  EXPECT_FALSE(Resample(Bitmap(), {2, 2}));
  EXPECT_FALSE(Resample(checks, {0, 2}));
  EXPECT_FALSE(Resample(checks, {8192, 8192}));
}

}  // namespace
}  // namespace runtime
