// Opening the Wayland display from its module, which is loaded only then.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "runtime/display/Display.h"

namespace runtime {

// Loads quindle-wayland.so (WaylandModule.h) and connects to the compositor
// named by $WAYLAND_DISPLAY; or why either cannot be done.
std::expected<std::unique_ptr<Display>, std::string> LoadWaylandDisplay();

}  // namespace runtime
