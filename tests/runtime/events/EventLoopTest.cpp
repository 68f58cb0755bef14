// The event loop: file descriptors wake it, timers keep their rhythm, it ends when nothing can wake it.
#include "runtime/events/EventLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace runtime {
namespace {

using std::chrono::milliseconds;

// A clock that only moves when the loop waits: each wait lasts exactly its
// timeout, so a timer's firing times can be checked exactly.
struct FakeTime {
  LoopClock::time_point now{};
  std::vector<int> timeouts;
  EventLoop Loop() {
    return EventLoop([this] { return now; },
                     [this](std::span<pollfd>, int timeout_ms) {
                       timeouts.push_back(timeout_ms);
                       if (timeout_ms > 0) now += milliseconds(timeout_ms);
                       return 0;
                     });
  }
  milliseconds Elapsed() const { return std::chrono::duration_cast<milliseconds>(now - LoopClock::time_point{}); }
};

TEST(EventLoopTest, ARegisteredPipeWakesABlockedLoopAndItsCallbackRuns) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EventLoop loop;
  std::string received;
  loop.AddFd(fds[0], [&] {
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
  });
  // A bound that fails the test instead of hanging it.
  bool timed_out = false;
  loop.AddTimer(milliseconds(10000), [&] {
    timed_out = true;
    loop.Stop();
  });
  std::thread writer([&] {
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(write(fds[1], "wake", 4), 4);
  });
  EXPECT_TRUE(loop.RunUntil([&] { return received == "wake"; }));
  writer.join();
  EXPECT_FALSE(timed_out);
  close(fds[0]);
  close(fds[1]);
}

TEST(EventLoopTest, ATimerFiresAtEachIntervalAndCatchesUpOnceWhenLate) {
  FakeTime time;
  EventLoop loop = time.Loop();
  std::vector<milliseconds> fired;
  loop.AddTimer(milliseconds(30), [&] { fired.push_back(time.Elapsed()); });
  ASSERT_TRUE(loop.RunUntil([&] { return fired.size() == 3; }));
  EXPECT_EQ(fired, (std::vector<milliseconds>{milliseconds(30), milliseconds(60), milliseconds(90)}));

  // The loop was busy for 100 ms: the timer fires once, then keeps a 30 ms rhythm from then.
  time.now += milliseconds(100);
  fired.clear();
  ASSERT_TRUE(loop.RunUntil([&] { return fired.size() == 2; }));
  EXPECT_EQ(fired, (std::vector<milliseconds>{milliseconds(190), milliseconds(220)}));
}

TEST(EventLoopTest, MemoryRunningOutInACallbackOrThePrepareHookIsHandedOnAndTheLoopGoesOn) {
  FakeTime time;
  EventLoop loop = time.Loop();
  int exhausted = 0;
  int fired = 0;
  bool prepare_threw = false;
  loop.SetExhaustedHandler([&] { ++exhausted; });
  loop.SetPrepare([&] {
    if (!std::exchange(prepare_threw, true)) throw std::bad_alloc();
    return false;
  });
  loop.AddTimer(milliseconds(10), [&] {
    if (++fired == 1) throw std::bad_alloc();
  });
  ASSERT_TRUE(loop.RunUntil([&] { return fired == 3; }));
  EXPECT_EQ(exhausted, 2);

  // Without a handler it is the caller's.
  EventLoop bare = time.Loop();
  bare.AddTimer(milliseconds(10), [] { throw std::bad_alloc(); });
  EXPECT_THROW(bare.RunUntil([] { return false; }), std::bad_alloc);
}

TEST(EventLoopTest, RemovedSourcesNoLongerRunEvenFromTheirOwnCallback) {
  FakeTime time;
  EventLoop loop = time.Loop();
  int once = 0, other = 0;
  EventLoop::SourceId self = 0;
  self = loop.AddTimer(milliseconds(5), [&] {
    ++once;
    loop.Remove(self);
  });
  loop.AddTimer(milliseconds(20), [&] { ++other; });
  ASSERT_TRUE(loop.RunUntil([&] { return other == 3; }));
  EXPECT_EQ(once, 1);
}

TEST(EventLoopTest, WithNothingThatCouldWakeItOrOnceStoppedTheLoopGivesUp) {
  EventLoop empty;
  EXPECT_FALSE(empty.RunUntil([] { return false; }));

  // Stopped from inside a nested run: both levels give up, and so does a later run.
  FakeTime time;
  EventLoop loop = time.Loop();
  int ticks = 0;
  loop.AddTimer(milliseconds(10), [&] {
    if (++ticks == 2) loop.Stop();
  });
  bool inner = true;
  const bool outer = loop.RunUntil([&] {
    if (ticks == 1) inner = loop.RunUntil([] { return false; });
    return false;
  });
  EXPECT_FALSE(inner);
  EXPECT_FALSE(outer);
  EXPECT_FALSE(loop.RunUntil([] { return false; }));
}

TEST(EventLoopTest, ThePrepareHookRunsBeforeEachWaitAndWorkItFindsIsNotWaitedFor) {
  FakeTime time;
  EventLoop loop = time.Loop();
  int pending = 3, done = 0;
  loop.SetPrepare([&] {
    if (pending == 0) return false;
    --pending;
    ++done;
    return true;
  });
  loop.AddTimer(milliseconds(50), [] {});
  ASSERT_TRUE(loop.RunUntil([&] { return done == 3; }));
  EXPECT_TRUE(time.timeouts.empty()) << "the loop waited while the hook still had work";
  EXPECT_EQ(time.Elapsed(), milliseconds(0));
}

}  // namespace
}  // namespace runtime
