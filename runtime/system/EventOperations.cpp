// The program's event loop: forwarders onto the runtime context.
#include "runtime/system/EventOperations.h"

#include "runtime/events/EventNumber.h"
#include "runtime/system/Context.h"

namespace runtime {

bool Accept() {
  return Guarded(std::source_location::current(), [] { return Context::Current().Accept(); });
}

// Both read the current event without Guarded; between Accept calls they keep returning the same
// event.
int CurrentEvent() { return Context::Current().CurrentEvent().event; }

int EventControl() { return Context::Current().CurrentEvent().control; }

int AcceptedControl() {
  const QueuedEvent& current = Context::Current().CurrentEvent();
  // Every other event yields 0; for example, a CloseWindow event gives 0 even when it carries a
  // control.
  return current.event == Event::Accepted ? current.control : 0;
}

void PostEvent(int event, int control, int /*thread*/, int placement) {
  Guarded(std::source_location::current(), [&] {
    Context& context = Context::Current();
    DeclaredWindow* top = context.TopWindow();
    // With no window on top, the event is dropped without any report.
    if (!top) return;
    // The event is tagged with the top window's handle; placement 0 queues it behind the waiting
    // events, and any other value queues it ahead of them.
    context.Events().Post({event, control, top->handle}, placement == 0 ? Placement::Behind : Placement::Ahead);
  });
}

}  // namespace runtime
