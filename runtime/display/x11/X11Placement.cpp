// What placing a window needs from the X server, asked in one go: RandR's monitors, the work area, the pointer.
#include "runtime/display/x11/X11Placement.h"

#include <algorithm>
#include <cstdlib>


namespace runtime::x11 {
namespace {

constexpr std::uint32_t kMaxCardinals = 1024;  // of a root window property: 256 desktops' work areas

// The property's 32-bit items, or none when it is missing or of another type.
std::vector<std::uint32_t> Cardinals(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  std::vector<std::uint32_t> values;
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
  if (reply != nullptr && reply->type == XCB_ATOM_CARDINAL && reply->format == 32) {
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(items, items + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  std::free(error);
  return values;
}

}  // namespace

std::optional<Rect> CurrentWorkArea(std::span<const std::uint32_t> work_areas,
                                    std::span<const std::uint32_t> current_desktop) {
  if (work_areas.size() < 4) return std::nullopt;
  std::size_t index = 0;
  if (!current_desktop.empty() && current_desktop[0] < work_areas.size() / 4) {
    index = static_cast<std::size_t>(current_desktop[0]) * 4;
  }
  // CARDINALs, which a broken window manager may set beyond an int.
  auto coordinate = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 1u << 30)); };
  const Rect area{coordinate(work_areas[index]), coordinate(work_areas[index + 1]),
                  coordinate(work_areas[index + 2]), coordinate(work_areas[index + 3])};
  if (area.IsEmpty()) return std::nullopt;
  return area;
}

// RandR's presence is asked once per connection; XCB keeps the answer.
void PrefetchPlacementExtensions(xcb_connection_t* connection) { xcb_prefetch_extension_data(connection, &xcb_randr_id); }

PlacementQuery::PlacementQuery(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t net_workarea,
                               xcb_atom_t net_current_desktop)
    : connection_(connection), root_(root) {
  PrefetchPlacementExtensions(connection_);
  work_areas_ = xcb_get_property(connection_, 0, root_, net_workarea, XCB_ATOM_CARDINAL, 0, kMaxCardinals);
  current_desktop_ = xcb_get_property(connection_, 0, root_, net_current_desktop, XCB_ATOM_CARDINAL, 0, 1);
  pointer_ = xcb_query_pointer(connection_, root_);
  // Waits only when the presence was not asked before the display's atoms.
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    randr_version_ = xcb_randr_query_version(connection_, 1, 5);
    monitors_ = xcb_randr_get_monitors(connection_, root_, 1);
  }
  xcb_flush(connection_);
}

PlacementQuery::~PlacementQuery() {
  if (answered_) return;
  xcb_discard_reply(connection_, work_areas_.sequence);
  xcb_discard_reply(connection_, current_desktop_.sequence);
  xcb_discard_reply(connection_, pointer_.sequence);
  if (randr_version_) xcb_discard_reply(connection_, randr_version_->sequence);
  if (monitors_) xcb_discard_reply(connection_, monitors_->sequence);
}

PlacementFacts PlacementQuery::Answer() {
  PlacementFacts facts;
  if (answered_) return facts;
  answered_ = true;
  facts.work_area = CurrentWorkArea(Cardinals(connection_, work_areas_), Cardinals(connection_, current_desktop_));
  xcb_generic_error_t* error = nullptr;
  if (xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(connection_, pointer_, &error)) {
    facts.pointer = {pointer->root_x, pointer->root_y};
    std::free(pointer);
  }
  std::free(error);

  if (randr_version_ && monitors_) {
    error = nullptr;
    xcb_randr_query_version_reply_t* server = xcb_randr_query_version_reply(connection_, *randr_version_, &error);
    const bool has_monitors = server != nullptr && (server->major_version > 1 ||
                                                    (server->major_version == 1 && server->minor_version >= 5));
    std::free(server);
    std::free(error);
    // Before 1.5 the request is unknown, and its error comes here.
    error = nullptr;
    xcb_randr_get_monitors_reply_t* listed = xcb_randr_get_monitors_reply(connection_, *monitors_, &error);
    if (has_monitors && listed != nullptr) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(listed); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        if (info.primary) facts.primary = facts.monitors.size();
        facts.monitors.push_back({info.x, info.y, info.width, info.height});
      }
    }
    std::free(listed);
    std::free(error);
  }
  return facts;
}

}  // namespace runtime::x11
