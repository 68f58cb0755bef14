// Choosing the display from the environment.
#include "runtime/display/open/DisplayChoice.h"

#include <string_view>

namespace runtime {

std::expected<std::vector<DisplayKind>, std::string> DisplayOrder(const EnvironmentReader& environment) {
  // Unset and empty variables both become an empty view, so the checks below treat them alike.
  auto value = [&](const char* name) {
    const char* text = environment(name);
    return std::string_view(text ? text : "");
  };
  const std::string_view forced = value("QUINDLE_DISPLAY");
  if (forced == "x11") return std::vector{DisplayKind::X11};
  if (forced == "wayland") return std::vector{DisplayKind::Wayland};
  // The comparisons above are exact and case-sensitive, so any other non-empty value, such as
  // "X11", is refused rather than falling back to the session's kind.
  if (!forced.empty()) {
    return std::unexpected("QUINDLE_DISPLAY is '" + std::string(forced) + "'; it must be x11 or wayland");
  }
  // Either sign is enough: XDG_SESSION_TYPE=wayland with WAYLAND_DISPLAY unset still tries Wayland
  // first.
  if (!value("WAYLAND_DISPLAY").empty() || value("XDG_SESSION_TYPE") == "wayland") {
    return std::vector{DisplayKind::Wayland, DisplayKind::X11};
  }
  return std::vector{DisplayKind::X11, DisplayKind::Wayland};
}

}  // namespace runtime
