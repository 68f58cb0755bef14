// Opening an X connection within a time bound, whatever the server does meanwhile.
#pragma once

#include <chrono>
#include <expected>

struct _XDisplay;  // Xlib's Display, named without the X11 headers and their macros

namespace runtime {

// How long the X server may take to answer a connection setup.
inline constexpr std::chrono::milliseconds kXServerAnswerBound{5000};

enum class XConnectFailure {
  Refused,    // no server there, or it refused the connection
  NoAnswer,   // the bound ran out while connecting or waiting for the server
};

// XOpenDisplay(display_name) (null: $DISPLAY), given up when it has not
// returned within `bound`. XOpenDisplay has no time limit of its own: a
// server that accepts the connection and then says nothing (never answers,
// or is stopped half-way through the setup) would hold it for ever. A timer
// on the monotonic clock sends the calling thread SIGALRM at the deadline,
// and the handler shuts down the sockets opened since the call began, which
// ends Xlib's wait with an error; no connection of ours is opened or closed
// beside Xlib's own, so a server with no other client does not reset under
// the real one. The previous SIGALRM action and signal mask are restored.
// A refused connection is tried again twice, 50 ms apart, within the bound:
// a server that resets as its last other client leaves closes connections
// it has not finished setting up.
// A write to a broken connection fails with EPIPE rather than ending the
// process with SIGPIPE: unless the program set its own SIGPIPE action, the
// first call installs a handler that does nothing.
// Should the connection break after its setup but before XOpenDisplay has
// returned, Xlib ends the process; the handler installed for that time says
// why on standard error first, and the exit status is 2.
//
// FIXME: a blocking host name lookup for a TCP display is cut short only
// where the resolver's own sockets are among those shut down.
std::expected<_XDisplay*, XConnectFailure> OpenXDisplayWithin(const char* display_name,
                                                              std::chrono::milliseconds bound);

}  // namespace runtime
