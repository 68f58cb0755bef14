// Monitors and which one's work area a window is placed in, shared by the displays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/paint/Geometry.h"

namespace runtime {

struct Monitor {
  Rect area;       // on the screen
  Rect work_area;  // the part not taken by panels and docks; empty: all of `area`
  bool primary = false;

  Rect Usable() const {
    const Rect usable = work_area.Intersected(area);
    return usable.IsEmpty() ? area : usable;
  }
};

// The monitor that holds `point`, or the nearest one when none holds it (a
// point in a gap between monitors of different sizes); where several do, the
// smallest (a monitor made of others, such as the output that RandR still
// lists beside the monitors it was split into). nullptr when there are none.
inline const Monitor* MonitorAt(std::span<const Monitor> monitors, Point point) {
  auto area_of = [](const Monitor& m) { return static_cast<std::int64_t>(m.area.width) * m.area.height; };
  const Monitor* holding = nullptr;
  for (const Monitor& monitor : monitors) {
    if (monitor.area.Contains(point) && (!holding || area_of(monitor) < area_of(*holding))) holding = &monitor;
  }
  if (holding) return holding;
  const Monitor* nearest = nullptr;
  std::int64_t nearest_distance = 0;
  for (const Monitor& monitor : monitors) {
    // The squared distance from the point to the rectangle.
    const std::int64_t dx = point.x < monitor.area.Left()     ? monitor.area.Left() - point.x
                            : point.x >= monitor.area.Right() ? point.x - monitor.area.Right() + 1
                                                              : 0;
    const std::int64_t dy = point.y < monitor.area.Top()       ? monitor.area.Top() - point.y
                            : point.y >= monitor.area.Bottom() ? point.y - monitor.area.Bottom() + 1
                                                               : 0;
    const std::int64_t distance = dx * dx + dy * dy;
    if (!nearest || distance < nearest_distance ||
        (distance == nearest_distance && area_of(monitor) < area_of(*nearest))) {
      nearest = &monitor;
      nearest_distance = distance;
    }
  }
  return nearest;
}

// Where a window goes: the work area of the monitor that holds `near`; without
// a point, of the primary monitor, else of the monitor that holds `fallback`
// (the pointer, for the X11 display). `screen` when there are no monitors.
inline Rect ChooseWorkArea(std::span<const Monitor> monitors, std::optional<Point> near, Point fallback,
                           Rect screen) {
  const Monitor* chosen = nullptr;
  if (near) {
    chosen = MonitorAt(monitors, *near);
  } else {
    for (const Monitor& monitor : monitors) {
      if (monitor.primary) chosen = &monitor;
    }
    if (!chosen) chosen = MonitorAt(monitors, fallback);
  }
  return chosen ? chosen->Usable() : screen;
}

// A rectangle of `size` moved as little as possible to lie inside `area`; its
// top left corner stays inside when it is larger than `area`.
inline Point KeptInside(Point corner, Size size, Rect area) {
  Point kept = corner;
  if (kept.x + size.width > area.Right()) kept.x = area.Right() - size.width;
  if (kept.y + size.height > area.Bottom()) kept.y = area.Bottom() - size.height;
  if (kept.x < area.Left()) kept.x = area.Left();
  if (kept.y < area.Top()) kept.y = area.Top();
  return kept;
}

}  // namespace runtime
