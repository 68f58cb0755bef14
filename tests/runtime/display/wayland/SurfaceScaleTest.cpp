// Tests of the scale: the DPI a window is laid out at, the buffer's geometry and pointer positions.
#include "runtime/display/wayland/SurfaceScale.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace runtime::wayland {
namespace {

TEST(SurfaceScaleTest, DpiFollowsTheScale) {
  const struct {
    int scale120;
    int dpi;
  } cases[] = {{120, 96}, {240, 192}, {180, 144}, {150, 120}, {360, 288}, {0, 24}, {-5, 24}, {1'000'000, 1536}};
  for (const auto& each : cases) EXPECT_EQ(DpiForScale(each.scale120), each.dpi) << each.scale120;
}

TEST(SurfaceScaleTest, TheScaleASurfaceWants) {
  const struct {
    const char* what;
    std::optional<int> preferred120;
    std::vector<int> output_scales;
    int current120;
    int wanted120;
  } cases[] = {
      {"on no output yet: the scale it has", std::nullopt, {}, 240, 240},
      {"on one output: its scale", std::nullopt, {2}, 120, 240},
      {"across two: the larger, so that it is crisp on both", std::nullopt, {1, 3, 2}, 120, 360},
      {"back on a scale-1 output", std::nullopt, {1}, 240, 120},
      {"the compositor's preferred scale wins over the outputs'", 150, {2}, 120, 150},
      {"a preferred scale holds on no output", 180, {}, 120, 180},
      {"an output's nonsense scale is clamped", std::nullopt, {1'000'000}, 120, 1920},
      {"so is a preferred one", 1, {}, 120, 30},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(WantedScale120(each.preferred120, each.output_scales, each.current120), each.wanted120) << each.what;
  }
}

TEST(SurfaceScaleTest, TheRuntimeDrawsAtTheSurfacesScaleWithinItsBounds) {
  const struct {
    int scale120;
    int expected120;
  } cases[] = {{120, 120}, {180, 180}, {240, 240}, {30, 60}, {1920, 960}};
  for (const auto& each : cases) EXPECT_EQ(RuntimeScale(each.scale120).per120, each.expected120) << each.scale120;
}

TEST(SurfaceScaleTest, BufferGeometry) {
  const struct {
    Size device;
    int scale120;
    bool viewporter;
    BufferGeometry expected;
  } cases[] = {
      // Scale 1 needs neither a viewport nor a buffer scale.
      {{552, 298}, 120, true, {{552, 298}, 1, {552, 298}, false}},
      {{552, 298}, 120, false, {{552, 298}, 1, {552, 298}, false}},
      // Scale 2 through the viewport: the frame is the buffer, the surface half its size.
      {{1104, 596}, 240, true, {{1104, 596}, 1, {552, 298}, true}},
      // Scale 2 without one: an odd frame is padded to a multiple of the buffer scale.
      {{1103, 597}, 240, false, {{1104, 598}, 2, {552, 299}, false}},
      // A fractional scale, rounded to the nearest surface unit.
      {{829, 447}, 180, true, {{829, 447}, 1, {553, 298}, true}},
      // Without a viewporter a fractional scale shows at its whole part.
      {{829, 447}, 180, false, {{829, 447}, 1, {829, 447}, false}},
      // A degenerate frame still makes a buffer of one pixel.
      {{0, -4}, 240, true, {{1, 1}, 1, {1, 1}, true}},
  };
  for (const auto& each : cases) {
    const BufferGeometry got = GeometryFor(each.device, each.scale120, each.viewporter);
    EXPECT_EQ(got.buffer, each.expected.buffer) << each.scale120;
    EXPECT_EQ(got.buffer_scale, each.expected.buffer_scale) << each.scale120;
    EXPECT_EQ(got.surface, each.expected.surface) << each.scale120;
    EXPECT_EQ(got.viewport, each.expected.viewport) << each.scale120;
    EXPECT_EQ(got.buffer.width % got.buffer_scale, 0);
    EXPECT_EQ(got.buffer.height % got.buffer_scale, 0);
  }
}

TEST(SurfaceScaleTest, PointerPositionsInFramePixels) {
  EXPECT_EQ(DeviceFromSurface(10.5, 20.0, 120), (Point{10, 20}));
  EXPECT_EQ(DeviceFromSurface(10.5, 20.0, 240), (Point{21, 40}));
  EXPECT_EQ(DeviceFromSurface(10.0, 3.0, 180), (Point{15, 4}));
  EXPECT_EQ(DeviceFromSurface(-0.5, 0.0, 240), (Point{-1, 0})) << "left of the surface stays outside it";
}

}  // namespace
}  // namespace runtime::wayland
