// What placing a window needs from the X server, asked in one go: RandR's monitors, the work area, the pointer.
//
// Through Xlib each of these questions waits for its answer: seven round
// trips before the first window could be placed. Here they go out together
// through the connection's XCB side, and the display asks them as soon as it
// connects, so that their answers arrive while the program reads its fonts
// and pictures. RandR's version and monitors can be asked only once the
// extension's presence is known: the display asks for that first of all
// (PrefetchPlacementExtensions), and its answer comes back with the display's
// atoms, so that these two go out with the rest.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "runtime/paint/Geometry.h"

namespace runtime::x11 {

struct PlacementFacts {
  std::vector<Rect> monitors;  // RandR 1.5's, each of them; none without RandR 1.5
  std::optional<std::size_t> primary;  // which of them
  std::optional<Rect> work_area;       // _NET_WORKAREA of the current desktop
  Point pointer;
};

// The current desktop's work area from _NET_WORKAREA (x, y, width and height
// for each desktop) and _NET_CURRENT_DESKTOP; the first desktop's when the
// current one has none; nothing when there is no whole one or it is empty.
std::optional<Rect> CurrentWorkArea(std::span<const std::uint32_t> work_areas,
                                    std::span<const std::uint32_t> current_desktop);

// Asks whether the server has RandR, without waiting for the answer.
void PrefetchPlacementExtensions(xcb_connection_t* connection);

class PlacementQuery {
 public:
  // Sends the questions about the screen of `root` on the XCB side of an
  // Xlib connection (XGetXCBConnection).
  PlacementQuery(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t net_workarea,
                 xcb_atom_t net_current_desktop);
  // Drops the answers that were not read.
  ~PlacementQuery();
  PlacementQuery(const PlacementQuery&) = delete;
  PlacementQuery& operator=(const PlacementQuery&) = delete;

  // The answers, waiting for those that have not come; once only.
  PlacementFacts Answer();
  std::chrono::steady_clock::time_point AskedAt() const { return asked_at_; }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_get_property_cookie_t work_areas_;
  xcb_get_property_cookie_t current_desktop_;
  xcb_query_pointer_cookie_t pointer_;
  std::optional<xcb_randr_query_version_cookie_t> randr_version_;
  std::optional<xcb_randr_get_monitors_cookie_t> monitors_;
  std::chrono::steady_clock::time_point asked_at_ = std::chrono::steady_clock::now();
  bool answered_ = false;
};

}  // namespace runtime::x11
