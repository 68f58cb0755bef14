// Tests of our own title bar's geometry at the scales a window is shown at, and of what a point on it hits.
#include "runtime/display/wayland/TitleBarLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace runtime::wayland {
namespace {

// A window surface of 200 x 100 units: the frame is 202 x 130 around it.
constexpr Size kWindow{200, 100};

TEST(TitleBarLayoutTest, GeometryAtEachScale) {
  const struct {
    const char* what;
    int scale120;
    bool viewporter;
    Size buffer;
    int buffer_scale;
    bool viewport;
    int border;
    Rect title_bar;
  } cases[] = {
      {"scale 1", 120, true, {202, 130}, 1, false, 1, {1, 1, 200, 28}},
      {"scale 1.5 through the viewport: 28 units are 42 whole pixels", 180, true, {303, 195}, 1, true, 2,
       {2, 2, 299, 42}},
      {"scale 1.5 without a viewporter: shown at 1", 180, false, {202, 130}, 1, false, 1, {1, 1, 200, 28}},
      {"scale 2 through the viewport", 240, true, {404, 260}, 1, true, 2, {2, 2, 400, 56}},
      {"scale 2 with a buffer scale", 240, false, {404, 260}, 2, false, 2, {2, 2, 400, 56}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const FrameLayout frame = LayOutFrame(kWindow, each.scale120, each.viewporter);
    // Around the window: a border on each side and the title bar above it.
    EXPECT_EQ(frame.offset, (Point{-kBorderUnits, -(kBorderUnits + kTitleBarUnits)}));
    EXPECT_EQ(frame.geometry.surface,
              (Size{kWindow.width + 2 * kBorderUnits, kWindow.height + kTitleBarUnits + 2 * kBorderUnits}));
    EXPECT_EQ(frame.geometry.buffer, each.buffer);
    EXPECT_EQ(frame.geometry.buffer_scale, each.buffer_scale);
    EXPECT_EQ(frame.geometry.viewport, each.viewport);
    EXPECT_EQ(frame.border, each.border);
    EXPECT_EQ(frame.title_bar, each.title_bar);
    // The title bar's pixels end where the window's surface begins on the
    // screen, so that no pixel row is shared or left out.
    const double scale = each.viewporter || each.scale120 % 120 == 0 ? each.scale120 / 120.0 : 1.0;
    EXPECT_EQ(frame.title_bar.y + frame.title_bar.height,
              static_cast<int>(std::lround((kBorderUnits + kTitleBarUnits) * scale)));
  }
}

TEST(TitleBarLayoutTest, WhatAPointHits) {
  const struct {
    const char* what;
    double x, y;
    FrameArea area;
  } cases[] = {
      {"the title bar", 10, 10, FrameArea::TitleBar},
      {"its last unit, bottom right", 200.9, 28.9, FrameArea::TitleBar},
      {"the top border", 10, 0.5, FrameArea::Border},
      {"the left border beside the title bar", 0.5, 10, FrameArea::Border},
      {"the right border", 201.5, 60, FrameArea::Border},
      {"the bottom border", 100, 129.5, FrameArea::Border},
      {"under the window's own surface", 100, 29.5, FrameArea::Outside},
      {"left of the frame", -1, 10, FrameArea::Outside},
      {"right of it", 202, 10, FrameArea::Outside},
      {"below it", 100, 130, FrameArea::Outside},
  };
  // Hit-testing is in surface units: it holds at every scale alike.
  for (int scale120 : {120, 180, 240}) {
    const FrameLayout frame = LayOutFrame(kWindow, scale120, true);
    for (const auto& each : cases) {
      EXPECT_EQ(HitTest(frame, each.x, each.y), each.area) << each.what << " at scale " << scale120 / 120.0;
    }
  }
}

TEST(TitleBarLayoutTest, ANonsenseWindowSizeStillHasAFrame) {
  const FrameLayout frame = LayOutFrame({0, -5}, 120, false);
  EXPECT_EQ(frame.geometry.surface, (Size{3, 31}));
  EXPECT_EQ(HitTest(frame, 1.5, 10), FrameArea::TitleBar);
}

}  // namespace
}  // namespace runtime::wayland
