// Process start: the display is chosen and opened, and the runtime runs the main routine.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/DisplayChoice.h"
#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/display/wayland/WaylandLoader.h"
#include "runtime/display/x11/X11Display.h"
#include "runtime/system/Program.h"

namespace {

void MainRoutine() { Quindle(); }

// A program started with standard input, output or error closed would hand
// that number to the next descriptor it opens, the X connection say, and an
// error report would then be written into the X protocol stream. So each
// closed one is opened on /dev/null first, before anything else opens one.
void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: `fd` itself, the ones below being open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) std::_Exit(runtime::kStartFailedExitStatus);  // no /dev/null: nothing is safe to open
  }
}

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
  OpenStandardDescriptors();
  runtime::ModuleDescription module{"quindle", ProgramResources()};
  return runtime::RunProgram(module, OpenDisplay(), MainRoutine);
}
