// Process start: the display is chosen and opened, and the runtime runs the main routine.
#include <cstdlib>

#include "runtime/display/open/DisplayChoice.h"
#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/display/wayland/WaylandLoader.h"
#include "runtime/display/x11/X11Display.h"
#include "runtime/system/Program.h"

namespace {

void MainRoutine() { Quindle(); }

// The first display of the environment's order that opens; when none does,
// why each failed, in one message.
std::expected<std::unique_ptr<runtime::Display>, std::string> OpenDisplay() {
  auto order = DisplayOrder([](const char* name) { return std::getenv(name); });
  if (!order) return std::unexpected(order.error());
  std::string why;
  for (DisplayKind kind : *order) {
    auto display = kind == DisplayKind::Wayland ? runtime::LoadWaylandDisplay() : runtime::OpenX11Display();
    if (display) return display;
    why += (why.empty() ? "" : "; ") + display.error();
  }
  return std::unexpected(why);
}

}  // namespace

int main() {
  runtime::ModuleDescription module{"quindle", ProgramResources()};
  return runtime::RunProgram(module, OpenDisplay(), MainRoutine);
}
