// The event loop: timers, the prepare hook and poll over the file descriptors.
#include "runtime/events/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

namespace runtime {

// The real steady clock and poll(2), with the span's size as the descriptor count.
EventLoop::EventLoop()
    : EventLoop([] { return LoopClock::now(); },
                [](std::span<pollfd> fds, int timeout_ms) { return ::poll(fds.data(), fds.size(), timeout_ms); }) {}

EventLoop::EventLoop(Clock clock, Poller poller) : clock_(std::move(clock)), poller_(std::move(poller)) {}

EventLoop::SourceId EventLoop::AddFd(int fd, Callback on_readable) {
  // Without `wanted` the source polls for POLLIN; it has no deadline, and the timer fields keep
  // their defaults.
  sources_.push_back(Source{next_id_, fd, {}, {}, std::move(on_readable), {}, {}});
  // Ids count up from 1 and are never reused, so a removed id cannot name a later source.
  return next_id_++;
}

EventLoop::SourceId EventLoop::AddFd(int fd, Callback on_ready, Events wanted) {
  sources_.push_back(Source{next_id_, fd, {}, {}, std::move(on_ready), std::move(wanted), {}});
  return next_id_++;
}

EventLoop::SourceId EventLoop::AddFd(int fd, Callback on_ready, Events wanted, Deadline deadline) {
  sources_.push_back(Source{next_id_, fd, {}, {}, std::move(on_ready), std::move(wanted), std::move(deadline)});
  return next_id_++;
}

EventLoop::SourceId EventLoop::AddTimer(std::chrono::milliseconds interval, Callback on_fire) {
  // An interval of 0 would leave the timer due on every turn.
  interval = std::max(interval, std::chrono::milliseconds{1});
  // The first firing is one interval from now.
  sources_.push_back(Source{next_id_, -1, interval, clock_() + interval, std::move(on_fire), {}, {}});
  return next_id_++;
}

void EventLoop::Remove(SourceId source) {
  // Callbacks run from copies, so erasing here never destroys a running one.
  std::erase_if(sources_, [source](const Source& s) { return s.id == source; });
}

EventLoop::Source* EventLoop::Find(SourceId id) {
  auto found = std::ranges::find(sources_, id, &Source::id);
  return found == sources_.end() ? nullptr : &*found;
}

bool EventLoop::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (stopped_ || !Turn()) return false;
  }
  return true;
}

void EventLoop::Dispatch(const Source& source) {
  try {
    Callback callback = source.callback;
    callback();
  } catch (const std::bad_alloc&) {
    // Without a handler the bad_alloc leaves Turn and RunUntil.
    if (!exhausted_) throw;
    exhausted_();
  }
}

bool EventLoop::RunDueTimers() {
  const LoopClock::time_point now = clock_();
  // Ids are collected first because a callback may add or remove sources, which changes sources_
  // while it is walked.
  std::vector<SourceId> due;
  for (const Source& source : sources_) {
    if (source.fd < 0 && source.due <= now) due.push_back(source.id);
  }
  for (SourceId id : due) {
    Source* source = Find(id);
    if (!source) continue;  // an earlier callback removed it
    source->due += source->interval;
    // Interval 10, due 100, now 135: due moves to 110, still past, so it becomes 145 and the timer
    // fires once this turn.
    if (source->due <= now) source->due = now + source->interval;
    Dispatch(*source);
  }
  // True makes Turn return without waiting.
  return !due.empty();
}

bool EventLoop::Turn() {
  // Timers run first, then the prepare hook; either finding work skips the wait.
  if (RunDueTimers()) return true;
  if (prepare_) {
    try {
      Prepare prepare = prepare_;
      if (prepare()) return true;
    } catch (const std::bad_alloc&) {
      if (!exhausted_) throw;
      exhausted_();
      return true;
    }
  }
  // A timer callback or the prepare hook may have called Stop.
  if (stopped_) return false;

  std::vector<pollfd> fds;
  std::vector<SourceId> ids;
  std::vector<std::optional<LoopClock::time_point>> deadlines;
  int timeout_ms = -1;
  const LoopClock::time_point now = clock_();
  auto wait_until = [&](LoopClock::time_point due) {
    // Rounded up, so that what is waited for is due when poll returns.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(due - now, LoopClock::duration{}));
    // poll takes an int, so a far deadline is clamped to INT_MAX milliseconds.
    const int ms = static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), INT_MAX));
    // -1 means wait forever; otherwise the smallest wait seen wins.
    timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
  };
  for (const Source& source : sources_) {
    if (source.fd >= 0) {
      fds.push_back(pollfd{source.fd, source.wanted ? source.wanted() : static_cast<short>(POLLIN), 0});
      ids.push_back(source.id);
      deadlines.push_back(source.deadline ? source.deadline() : std::nullopt);
      // A descriptor's deadline shortens the wait like a timer does.
      if (deadlines.back()) wait_until(*deadlines.back());
    } else {
      wait_until(source.due);
    }
  }
  if (wake_deadline_) {
    if (const auto deadline = wake_deadline_()) wait_until(*deadline);
  }
  if (fds.empty() && timeout_ms < 0) return false;  // nothing could ever wake the loop

  const int ready = poller_(fds, timeout_ms);
  // A signal interrupting poll counts as a turn done; any other failure ends RunUntil with false.
  if (ready < 0) return errno == EINTR;
  const LoopClock::time_point after = clock_();
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // A source runs when poll reported events for it or its deadline has passed by the clock read
    // after the wait.
    if (fds[i].revents == 0 && !(deadlines[i] && *deadlines[i] <= after)) continue;
    // Looked up again because an earlier callback in this pass may have removed it.
    if (Source* source = Find(ids[i])) Dispatch(*source);
  }
  return true;
}

}  // namespace runtime
