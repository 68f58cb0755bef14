// A round trip to the compositor with a time bound, for the connection's set-up.
#pragma once

#include <chrono>

struct wl_display;

namespace runtime::wayland {

// How long the compositor has to answer while the display is set up, as the
// X11 display gives its server.
inline constexpr std::chrono::seconds kAnswerTimeout{5};

enum class TripResult { Answered, TimedOut, Failed };

// Sends what is queued and waits, until `deadline` at the latest, for the
// compositor to answer it (wl_display.sync), dispatching the events read
// meanwhile; with poll, on this thread, never without bound.
TripResult RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline);

}  // namespace runtime::wayland
