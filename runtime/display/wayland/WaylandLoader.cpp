// Opening the Wayland display from its module.
#include "runtime/display/wayland/WaylandLoader.h"

#include "runtime/display/wayland/WaylandModule.h"
#include "runtime/loadable/LoadableModule.h"

namespace runtime {

std::expected<std::unique_ptr<Display>, std::string> LoadWaylandDisplay() {
  const auto entry = LoadModuleEntry(kWaylandModuleFile, kWaylandModuleEntry);
  if (!entry) return std::unexpected("the Wayland display cannot be loaded: " + entry.error());
  std::string error;
  std::unique_ptr<Display> display(reinterpret_cast<OpenWaylandDisplayEntry>(*entry)(RuntimeVersion(), error));
  if (!display) return std::unexpected(error.empty() ? std::string("the Wayland display did not open") : error);
  return display;
}

}  // namespace runtime
