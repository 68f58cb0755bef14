// XOpenDisplay under a deadline: a per-thread timer signal shuts the half-made connection down.
#include "runtime/display/x11/X11Connect.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include <X11/Xlib.h>

namespace runtime {
namespace {

// How many descriptors above the lowest free one the handler may shut down:
// Xlib's connection, its authority file, a resolver's sockets.
constexpr int kWatchedDescriptors = 64;
constexpr int kStartFailedStatus = 2;  // the runtime's status for a program that cannot start
constexpr int kTries = 3;
constexpr auto kRetryPause = std::chrono::milliseconds{50};
using Clock = std::chrono::steady_clock;

// What the signal handler works on. A handler can see nothing else, so this
// is the one state outside any owner; attempts take turns (kAttempt), and it
// is written only while the timer is disarmed.
struct Watch {
  int first = 0;                                    // the lowest descriptor free at the start
  std::array<bool, kWatchedDescriptors> was_free{};  // of first + i
  std::atomic<bool> fired{false};
};
Watch watch;
std::mutex attempt;

void OnDeadline(int) {
  const int saved = errno;
  watch.fired.store(true);
  // Shutting a socket down is async-signal-safe; on anything else it fails
  // with ENOTSOCK and does nothing. Xlib's wait then reads the end of the
  // stream and gives up; a blocking connect returns EINTR, as no SA_RESTART
  // is asked for.
  for (int i = 0; i < kWatchedDescriptors; ++i) {
    if (watch.was_free[static_cast<std::size_t>(i)]) shutdown(watch.first + i, SHUT_RDWR);
  }
  errno = saved;
}

// After the setup, XOpenDisplay still asks the server questions; a
// connection shut down then ends in Xlib's I/O error path, which ends the
// process once the handler returns.
int OnBrokenWhileOpening(::Display* display) {
  std::fprintf(stderr, "%s: cannot start: cannot open display %s: %s\n", program_invocation_short_name,
               DisplayString(display),
               watch.fired.load() ? "the X server did not answer in time" : "the connection broke while it opened");
  std::_Exit(kStartFailedStatus);
}

void NoteFreeDescriptors() {
  const int lowest = fcntl(0, F_DUPFD_CLOEXEC, 0);
  if (lowest >= 0) close(lowest);
  // Descriptor 0 itself closed: fcntl fails, and the lowest free one is 0.
  watch.first = lowest >= 0 ? lowest : 0;
  // One poll asks after them all: it marks those not open POLLNVAL.
  std::array<pollfd, kWatchedDescriptors> asked{};
  for (int i = 0; i < kWatchedDescriptors; ++i) asked[static_cast<std::size_t>(i)].fd = watch.first + i;
  const bool answered = poll(asked.data(), asked.size(), 0) >= 0;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    watch.was_free[i] = answered && (asked[i].revents & POLLNVAL) != 0;
  }
}

// A one-shot timer that sends SIGALRM to this thread alone, with the
// handler above in place and SIGALRM unblocked; all put back as it was.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds bound) {
    struct sigaction action{};
    action.sa_handler = OnDeadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_action_);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarm, &previous_mask_);

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    if (!armed_) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound);
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(std::chrono::nanoseconds(bound - seconds).count());
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    timer_settime(timer_, 0, &when, nullptr);
  }
  ~Deadline() {
    // A signal that the timer raised before it went is delivered on the way
    // back from timer_delete, to the handler still in place.
    if (armed_) timer_delete(timer_);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    sigaction(SIGALRM, &previous_action_, nullptr);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  struct sigaction previous_action_{};
  sigset_t previous_mask_{};
  timer_t timer_{};
  bool armed_ = false;
};

// A write to a server that has gone (or that reset while this one
// connected) raises SIGPIPE, which by default ends the process there,
// before Xlib could report it. With a handler that does nothing the write
// fails with EPIPE instead, and Xlib's I/O error path takes over: a retry
// while connecting, the lost connection noted later. A handler, unlike an
// ignored signal, is not passed on to programs this one starts. A program
// that chose its own SIGPIPE action keeps it.
void KeepBrokenConnectionsFromEndingTheProcess() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
      current.sa_handler != SIG_DFL) {
    return;
  }
  struct sigaction nothing {};
  nothing.sa_handler = [](int) {};
  sigemptyset(&nothing.sa_mask);
  nothing.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &nothing, nullptr);
}

std::expected<_XDisplay*, XConnectFailure> OpenOnce(const char* display_name, std::chrono::milliseconds bound) {
  NoteFreeDescriptors();
  watch.fired.store(false);
  ::Display* display = nullptr;
  {
    const XIOErrorHandler previous = XSetIOErrorHandler(OnBrokenWhileOpening);
    const Deadline deadline(bound);
    display = XOpenDisplay(display_name);
    XSetIOErrorHandler(previous);
  }
  if (watch.fired.load()) {
    // It fired after Xlib had made the connection: that one was shut down
    // too, and closing it meets the broken stream, which must not end the process.
    if (display != nullptr) {
      XSetIOErrorExitHandler(display, [](::Display*, void*) {}, nullptr);
      XCloseDisplay(display);
    }
    return std::unexpected(XConnectFailure::NoAnswer);
  }
  if (display == nullptr) return std::unexpected(XConnectFailure::Refused);
  return display;
}

}  // namespace

std::expected<_XDisplay*, XConnectFailure> OpenXDisplayWithin(const char* display_name,
                                                              std::chrono::milliseconds bound) {
  const std::lock_guard turn(attempt);
  KeepBrokenConnectionsFromEndingTheProcess();
  // A server whose last client leaves resets and closes every connection
  // whose setup it has not finished: another program's client that ends just
  // as this one connects. Xlib cannot say why it failed, so a refusal is
  // tried again a few times while the bound allows.
  const auto deadline = Clock::now() + bound;
  for (int tries = 1;; ++tries) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto opened = OpenOnce(display_name, std::max(left, std::chrono::milliseconds{1}));
    if (opened || opened.error() != XConnectFailure::Refused || tries == kTries ||
        Clock::now() + kRetryPause >= deadline) {
      return opened;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace runtime
