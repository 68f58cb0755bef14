// Opening the display that the environment asks for, trying each in its order.
#include "runtime/display/open/OpenDisplay.h"

#include <cstdlib>

#include "runtime/display/open/DisplayChoice.h"
#include "runtime/display/wayland/WaylandLoader.h"
#include "runtime/display/x11/X11Display.h"

namespace runtime {

std::expected<std::unique_ptr<Display>, std::string> OpenDisplay() {
  auto order = DisplayOrder([](const char* name) { return std::getenv(name); });
  if (!order) return std::unexpected(order.error());
  std::string why;
  for (DisplayKind kind : *order) {
    auto display = kind == DisplayKind::Wayland ? LoadWaylandDisplay() : OpenX11Display();
    if (display) return display;
    why += (why.empty() ? "" : "; ") + display.error();
  }
  return std::unexpected(why);
}

}  // namespace runtime
