// Opening the Wayland display from its module.
#include "runtime/display/wayland/WaylandLoader.h"

#include "runtime/display/wayland/WaylandModule.h"
#include "runtime/loadable/LoadableModule.h"

namespace runtime {

std::expected<std::unique_ptr<Display>, std::string> LoadWaylandDisplay() {
  return OpenModule<Display>(kWaylandModuleFile, kWaylandModuleEntry);
}

}  // namespace runtime
