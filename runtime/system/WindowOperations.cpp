// Declaring, opening, closing and releasing a window: forwarders onto the runtime context.
#include "runtime/system/WindowOperations.h"

#include "runtime/system/Context.h"

namespace runtime {

WindowHandle DeclareWindow(std::string_view key, std::string_view label, std::initializer_list<void*> variables) {
  return Guarded(std::source_location::current(), [&] {
    // The key, label and variable list become owned copies before Declare, so the caller's views
    // need not outlive this call.
    return Context::Current().Declare(std::string(key), std::string(label), std::vector<void*>(variables));
  });
}

void OpenWindow(WindowHandle window, WindowHandle /*owner*/) {
  Guarded(std::source_location::current(), [&] {
    Context& context = Context::Current();
    // Only Open's result goes through Reported; the owner handle is never read.
    context.Reported(context.Open(window));
  });
}

void CloseWindow(WindowHandle window) {
  // Close and Release results are not passed to Reported, so failures here raise no report.
  Guarded(std::source_location::current(), [&] { Context::Current().Close(window); });
}

void ReleaseWindow(WindowHandle window) {
  Guarded(std::source_location::current(), [&] { Context::Current().Release(window); });
}

}  // namespace runtime
