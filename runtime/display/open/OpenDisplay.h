// Opening the display that the program's environment asks for.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "runtime/display/Display.h"

namespace runtime {

// The first display of the environment's order (DisplayChoice.h:
// QUINDLE_DISPLAY, then the session's kind) that opens: Wayland through its
// module, or X11. When none does, why each failed, in one message, as
// RunProgram takes it.
std::expected<std::unique_ptr<Display>, std::string> OpenDisplay();

}  // namespace runtime
