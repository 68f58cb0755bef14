// The program's event loop and the events it delivers.
//
// The program's loop is
//
//     while (Accept()) { ... CurrentEvent(), EventControl(), AcceptedControl() ... }
//
// and each Accept makes the next queued event current and returns true,
// running the runtime's event loop (events/EventLoop.h) while none waits. A
// close request (the Close button's standard action, Escape, the platform's
// close message, the display gone) is delivered as "EVENT:CloseWindow" like
// any other event; the Accept after it closes the window and returns false.
#pragma once

namespace runtime {

bool Accept();
int CurrentEvent();
int EventControl();
// The current event's control when the event is "EVENT:Accepted", else 0.
int AcceptedControl();
// Posts an event for a control of the current window. Thread 0 is the
// current (the only) thread; placement 0 puts it behind the waiting events,
// any other value ahead of them.
void PostEvent(int event, int control, int thread = 0, int placement = 0);

}  // namespace runtime
