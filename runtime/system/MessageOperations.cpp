// The modal message box: a forwarder onto the runtime context.
#include "runtime/system/MessageOperations.h"

#include "runtime/system/Context.h"

namespace runtime {

int ShowMessage(std::string_view text, std::string_view caption, std::string_view, int, int, int) {
  return Guarded(std::source_location::current(), [&] {
    Context& context = Context::Current();
    return context.Reported(context.ShowMessage(text, caption), 0);
  });
}

}  // namespace runtime
