// A bounded round trip: wl_display.sync, then reading with poll until its answer or the deadline.
#include "runtime/display/wayland/RoundTrip.h"

#include <poll.h>

#include <cerrno>

#include <wayland-client.h>

namespace runtime::wayland {
namespace {

// The sync callback's done event; data is RoundTrip's local flag.
void Answered(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }

const wl_callback_listener kSyncListener = {Answered};

TripResult WaitFor(wl_display* display, const bool& done, std::chrono::steady_clock::time_point deadline) {
  while (!done) {
    // prepare_read fails while events are already queued; dispatching them first may deliver the
    // answer.
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return TripResult::Failed;
    }
    // The read intent that prepare_read took must be cancelled on every way out that does not
    // read.
    if (done) {
      wl_display_cancel_read(display);
      break;
    }
    // EAGAIN is a full socket: the rest goes at a later flush and the wait continues.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      return TripResult::Failed;
    }
    // Rounded up, so 0.3 ms left polls for 1 ms instead of 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      wl_display_cancel_read(display);
      return TripResult::TimedOut;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left.count()));
    // A timeout or an interrupted poll cancels the read and starts over; the deadline test above
    // ends the loop.
    if (ready <= 0) {
      wl_display_cancel_read(display);
      if (ready < 0 && errno != EINTR) return TripResult::Failed;
      continue;  // the deadline is checked above
    }
    if (wl_display_read_events(display) < 0) return TripResult::Failed;
    if (wl_display_dispatch_pending(display) < 0) return TripResult::Failed;
  }
  return TripResult::Answered;
}

}  // namespace

// The callback is destroyed whatever the outcome, so its listener never writes to done after this
// returns.
TripResult RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  if (!sync) return TripResult::Failed;
  wl_callback_add_listener(sync, &kSyncListener, &done);
  const TripResult result = WaitFor(display, done, deadline);
  wl_callback_destroy(sync);
  return result;
}

}  // namespace runtime::wayland
