// What passes between the runtime and the loadable module that holds the Wayland display.
//
// The Wayland display brings libwayland-client, libwayland-cursor, xkbcommon
// and libffi: four libraries that an X11 session never uses and
// would otherwise load at every start. They live in a module of their own,
// loaded when the Wayland display is the one to open (WaylandLoader.h). The
// module hands out a Display, which the program uses only through its
// virtual functions; it is built with the runtime it serves (the version is
// checked).
#pragma once

#include <string>

#include "runtime/display/Display.h"

namespace runtime {

// The module's file, and its one exported function (ModuleEntry.h), which
// connects to the compositor and returns a new display the caller owns; or
// null, with why in `error`, when it cannot connect or `version` is not the
// runtime version the module was built with.
inline constexpr const char* kWaylandModuleFile = "quindle-wayland.so";
inline constexpr const char* kWaylandModuleEntry = "quindle_open_wayland_display";
using OpenWaylandDisplayEntry = Display* (*)(const char* version, std::string& error);

}  // namespace runtime
