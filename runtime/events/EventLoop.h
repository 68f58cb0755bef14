// The one event loop of the thread: it waits with poll on every source.
//
// Design. A source is a file descriptor with a callback that runs when it is
// readable (the display's connection, the accessibility bus), or a timer on
// the monotonic clock with a callback that runs at each interval. Before it
// waits, the loop runs its prepare hook: the runtime drains the display's
// buffered input and paints what is dirty there, so that a window is painted
// when the loop is about to wait and the first frame on the screen is the
// finished window. A turn that found work does not wait.
//
// RunUntil runs turns until its condition holds. It nests: the program's
// Accept runs the loop until an event is queued, and a message box runs it,
// inside the program's loop body, until OK is pressed; each level has its
// own condition, so an event posted for the program window while a box is
// open does not end the box's level. RunUntil returns false when the loop can
// never be woken again: Stop was called (the display has gone) or no source
// is left to wait on. Both levels then give up the same way.
//
// Memory that runs out inside a source's callback or the prepare hook ends
// that callback, not the loop: the exhausted handler is told (the runtime
// reports error 536 there) and the loop goes on with its next turn.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <poll.h>
#include <span>
#include <vector>

namespace runtime {

using LoopClock = std::chrono::steady_clock;

class EventLoop {
 public:
  using SourceId = int;  // 0 names no source
  using Callback = std::function<void()>;
  // Returns whether it did work (so the loop looks again instead of waiting).
  using Prepare = std::function<bool()>;
  // Waits like poll(2); a test gives a fake that moves a fake clock on.
  using Poller = std::function<int(std::span<pollfd> fds, int timeout_ms)>;
  using Clock = std::function<LoopClock::time_point()>;

  EventLoop();
  EventLoop(Clock clock, Poller poller);

  SourceId AddFd(int fd, Callback on_readable);
  // A descriptor that waits for more than reading: `wanted` gives the poll
  // events (POLLIN, POLLOUT) before each wait, and `on_ready` runs when any
  // of them, or a hang-up or error, is reported.
  using Events = std::function<short()>;
  SourceId AddFd(int fd, Callback on_ready, Events wanted);
  // As above, and `on_ready` also runs once the time that `deadline` gives
  // (asked before each wait; nothing: none) has come, readable or not: a
  // connection whose pending calls time out.
  using Deadline = std::function<std::optional<LoopClock::time_point>()>;
  SourceId AddFd(int fd, Callback on_ready, Events wanted, Deadline deadline);
  // Runs `on_fire` every `interval` (at least 1 ms) from now on. A timer that
  // falls behind fires once and keeps its rhythm from then; it never fires
  // twice in one turn.
  SourceId AddTimer(std::chrono::milliseconds interval, Callback on_fire);
  // Safe from inside a callback, the removed source's own included.
  void Remove(SourceId source);
  void SetPrepare(Prepare prepare) { prepare_ = std::move(prepare); }
  // When the loop must wake at the latest although no source is due (the
  // display's key repeat); asked before each wait.
  using WakeDeadline = std::function<std::optional<LoopClock::time_point>()>;
  void SetWakeDeadline(WakeDeadline deadline) { wake_deadline_ = std::move(deadline); }
  // Called when a callback threw std::bad_alloc; without one it propagates.
  void SetExhaustedHandler(Callback handler) { exhausted_ = std::move(handler); }

  bool RunUntil(const std::function<bool()>& done);
  // Every running and later RunUntil returns false.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  struct Source {
    SourceId id = 0;
    int fd = -1;                        // -1 for a timer
    std::chrono::milliseconds interval{};
    LoopClock::time_point due;
    Callback callback;
    Events wanted;  // none: POLLIN
    Deadline deadline;
  };
  // One turn: runs due timers, the prepare hook and, when they found
  // nothing, waits for the earliest of the sources. False when nothing can
  // wake the loop.
  bool Turn();
  bool RunDueTimers();
  Source* Find(SourceId id);
  // Runs a source's callback (a copy: it may remove its source).
  void Dispatch(const Source& source);


  Clock clock_;
  Poller poller_;
  Prepare prepare_;
  WakeDeadline wake_deadline_;
  Callback exhausted_;
  std::vector<Source> sources_;
  SourceId next_id_ = 1;
  bool stopped_ = false;
};

}  // namespace runtime
