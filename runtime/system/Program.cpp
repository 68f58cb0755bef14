// Starting the runtime and running the program's main routine.
#include "runtime/system/Program.h"

#include <cstdio>

#include "runtime/system/Context.h"

namespace runtime {

int RunProgram(const ModuleDescription& module, std::expected<std::unique_ptr<Display>, std::string> display,
               void (*main_routine)()) {
  const int name_length = static_cast<int>(module.name.size());
  if (!display) {
    std::fprintf(stderr, "%.*s: cannot start: %s\n", name_length, module.name.data(), display.error().c_str());
    return kStartFailedExitStatus;
  }
  ModuleList modules;
  modules.Add(module);
  Context context(std::move(modules), std::move(*display));
  context.EnableAccessibility();
  context.PresentErrorsInMessageBox();
  // The program's own code may allocate too (a message's text): memory that
  // runs out there is reported as inside the runtime's operations.
  context.Guarded(main_routine);
  context.Errors().SetPresenter(nullptr);
  if (auto lost = context.GetDisplay().Lost()) {
    std::fprintf(stderr, "%.*s: %s\n", name_length, module.name.data(), lost->c_str());
    return kErrorExitStatus;
  }
  return 0;
}

}  // namespace runtime
