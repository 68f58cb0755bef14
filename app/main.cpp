// Process start: the runtime opens the display the environment asks for and runs the main routine.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/display/open/OpenDisplay.h"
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

}  // namespace

int main() {
  OpenStandardDescriptors();
  runtime::ModuleDescription module{"quindle", ProgramResources()};
  return runtime::RunProgram(module, runtime::OpenDisplay(), MainRoutine);
}
