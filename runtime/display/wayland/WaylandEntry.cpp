// The Wayland module's entry: see WaylandModule.h.
#include "runtime/display/wayland/WaylandDisplay.h"
#include "runtime/display/wayland/WaylandModule.h"
#include "runtime/loadable/ModuleEntry.h"


QUINDLE_MODULE_ENTRY runtime::Display* quindle_open_wayland_display(const char* version, std::string& error) {
  // The version is checked before any connection is tried, so a module built for another runtime
  // only returns null with the reason in `error`.
  if (!runtime::AcceptRuntimeVersion(runtime::kWaylandModuleFile, version, error)) return nullptr;
  auto display = runtime::OpenWaylandDisplay();
  if (!display) {
    error = std::move(display.error());
    return nullptr;
  }
  // The display leaves its owner as a raw pointer, since only a plain pointer crosses the module's
  // C entry; the caller takes ownership.
  return display->release();
}
