// The title bar and border's geometry at a scale, and hit-testing them.
#include "runtime/display/wayland/TitleBarLayout.h"

#include <algorithm>
#include <cmath>

namespace runtime::wayland {
namespace {

// Units to the frame's buffer pixels, as the compositor maps them at this
// scale, rounded to the nearest pixel.
int Pixels(int units, const BufferGeometry& geometry) {
  if (geometry.surface.width <= 0) return units;
  if (geometry.viewport) {
    return static_cast<int>(std::lround(static_cast<double>(units) * geometry.buffer.width / geometry.surface.width));
  }
  return units * geometry.buffer_scale;
}

}  // namespace

FrameLayout LayOutFrame(Size window, int scale120, bool viewporter) {
  window = {std::max(window.width, 1), std::max(window.height, 1)};
  const Size units{window.width + 2 * kBorderUnits, window.height + kTitleBarUnits + 2 * kBorderUnits};
  // The buffer is the frame's size in device pixels, each side rounded to
  // the nearest pixel, so that GeometryFor gives back exactly these units.
  const double scale = static_cast<double>(std::clamp(scale120, kScaleDenominator / 4, kScaleDenominator * 16)) /
                       kScaleDenominator;
  const Size device{static_cast<int>(std::lround(units.width * scale)),
                    static_cast<int>(std::lround(units.height * scale))};
  BufferGeometry geometry = GeometryFor(device, scale120, viewporter);
  if (!geometry.viewport) {
    // Whole scales: the buffer is the units times the buffer scale, exactly.
    geometry.buffer = {units.width * geometry.buffer_scale, units.height * geometry.buffer_scale};
  }
  geometry.surface = units;
  FrameLayout frame;
  frame.offset = {-kBorderUnits, -(kBorderUnits + kTitleBarUnits)};
  frame.geometry = geometry;
  frame.border = std::max(1, Pixels(kBorderUnits, geometry));
  const int title_bottom = Pixels(kBorderUnits + kTitleBarUnits, geometry);
  frame.title_bar = {frame.border, frame.border, geometry.buffer.width - 2 * frame.border,
                     title_bottom - frame.border};
  return frame;
}

FrameArea HitTest(const FrameLayout& frame, double x, double y) {
  const Size units = frame.geometry.surface;
  if (!(x >= 0 && y >= 0 && x < units.width && y < units.height)) return FrameArea::Outside;
  const double title_top = kBorderUnits;
  const double title_bottom = kBorderUnits + kTitleBarUnits;
  const bool inside_sides = x >= kBorderUnits && x < units.width - kBorderUnits;
  if (inside_sides && y >= title_top && y < title_bottom) return FrameArea::TitleBar;
  if (inside_sides && y >= title_bottom && y < units.height - kBorderUnits) return FrameArea::Outside;
  return FrameArea::Border;
}

}  // namespace runtime::wayland
