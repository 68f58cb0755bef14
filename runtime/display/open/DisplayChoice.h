// Which display the program tries, from its environment.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace runtime {

enum class DisplayKind { X11, Wayland };

// Reads one environment variable: nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The displays to try, in order. QUINDLE_DISPLAY=x11 or =wayland forces one
// (as GDK_BACKEND does for GTK); otherwise a Wayland session (WAYLAND_DISPLAY
// set, or XDG_SESSION_TYPE=wayland) tries Wayland first and X11 after it, and
// any other tries X11 first. An unknown QUINDLE_DISPLAY is an error.
std::expected<std::vector<DisplayKind>, std::string> DisplayOrder(const EnvironmentReader& environment);

}  // namespace runtime
