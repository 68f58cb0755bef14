// The Wayland module's entry: see WaylandModule.h.
#include <cstring>

#include "runtime/display/wayland/WaylandDisplay.h"
#include "runtime/display/wayland/WaylandModule.h"

#ifndef QUINDLE_VERSION
#define QUINDLE_VERSION "0"
#endif

extern "C" __attribute__((visibility("default"))) runtime::Display* quindle_open_wayland_display(const char* version,
                                                                                                 std::string& error) {
  if (version == nullptr || std::strcmp(version, QUINDLE_VERSION) != 0) {
    error = std::string(runtime::kWaylandModuleFile) + " is not of runtime version " + (version ? version : "(none)");
    return nullptr;
  }
  auto display = runtime::OpenWaylandDisplay();
  if (!display) {
    error = std::move(display.error());
    return nullptr;
  }
  return display->release();
}
