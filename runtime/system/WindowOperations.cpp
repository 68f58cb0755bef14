// Declaring, opening, closing and releasing a window: forwarders onto the runtime context.
#include "runtime/system/WindowOperations.h"

#include "runtime/system/Context.h"

namespace runtime {

WindowHandle DeclareWindow(std::string_view key, std::string_view label, std::initializer_list<void*> variables) {
  return Context::Current().Declare(std::string(key), std::string(label), std::vector<void*>(variables));
}

void OpenWindow(WindowHandle window, WindowHandle /*owner*/) {
  Context& context = Context::Current();
  context.Reported(context.Open(window));
}

void CloseWindow(WindowHandle window) { Context::Current().Close(window); }

void ReleaseWindow(WindowHandle window) { Context::Current().Release(window); }

}  // namespace runtime
