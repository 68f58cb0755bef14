// Opening an X connection without letting a server that never answers hold the program up.
#pragma once

#include <chrono>

struct _XDisplay;  // Xlib's Display, named without the X11 headers and their macros

namespace runtime {

// How long the X server may take to answer a connection setup.
inline constexpr std::chrono::milliseconds kXServerAnswerBound{5000};

// XOpenDisplay(display_name) (null: $DISPLAY), once the server has shown
// within `bound` that it answers: XOpenDisplay itself waits for ever on a
// server that accepts the connection and says nothing. The check connects
// to the endpoint that Xlib would use, sends a connection setup and waits
// for the first byte of a reply (or the server's closing the connection),
// and closes only once XOpenDisplay has returned. Null when the server cannot be reached, does not answer in
// time, or XOpenDisplay fails.
//
// FIXME: a server that answers the check and then stops answering still
// holds XOpenDisplay up, and resolving a TCP host name has no bound.
_XDisplay* OpenXDisplayWithin(const char* display_name, std::chrono::milliseconds bound);

}  // namespace runtime
