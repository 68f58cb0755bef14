// Process start: the runtime opens the display the environment asks for and runs the main routine.
#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/display/open/OpenDisplay.h"
#include "runtime/system/Program.h"

namespace {

void MainRoutine() { Quindle(); }

}  // namespace

int main() {
  runtime::ModuleDescription module{"quindle", ProgramResources()};
  return runtime::RunProgram(module, runtime::OpenDisplay(), MainRoutine);
}
