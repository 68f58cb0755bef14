// Tests of the loop's wake deadline: a display's own timing bounds the wait.
#include "runtime/events/EventLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace runtime {
namespace {

using namespace std::chrono_literals;

// A loop on a fake clock whose poller records each timeout and moves the clock on by it.
struct FakeLoop {
  LoopClock::time_point now = LoopClock::time_point{} + 1h;
  std::vector<int> timeouts;
  EventLoop loop{[this] { return now; },
                 [this](std::span<pollfd>, int timeout_ms) {
                   timeouts.push_back(timeout_ms);
                   if (timeout_ms > 0) now += std::chrono::milliseconds{timeout_ms};
                   return 0;
                 }};
};

TEST(EventLoopWakeTest, WaitEndsAtTheDeadlineOrTheEarlierTimer) {
  FakeLoop fake;
  std::optional<LoopClock::time_point> deadline = fake.now + 30ms;
  fake.loop.SetWakeDeadline([&] { return deadline; });
  int fired = 0;
  fake.loop.AddTimer(100ms, [&] { ++fired; });
  int turns = 0;
  fake.loop.RunUntil([&] { return turns++ == 1; });
  ASSERT_EQ(fake.timeouts.size(), 1u);
  EXPECT_EQ(fake.timeouts[0], 30) << "the deadline comes before the timer";

  deadline = fake.now + 500ms;  // later than the timer: the timer bounds the wait
  turns = 0;
  fake.loop.RunUntil([&] { return turns++ == 1; });
  ASSERT_EQ(fake.timeouts.size(), 2u);
  EXPECT_EQ(fake.timeouts[1], 70);
}

TEST(EventLoopWakeTest, ADeadlineAloneKeepsTheLoopAliveAndOnePastIsNoWait) {
  FakeLoop fake;
  std::optional<LoopClock::time_point> deadline = fake.now - 5ms;
  fake.loop.SetWakeDeadline([&] { return deadline; });
  int turns = 0;
  EXPECT_TRUE(fake.loop.RunUntil([&] { return turns++ == 1; }))
      << "with no source, a deadline still wakes the loop";
  ASSERT_EQ(fake.timeouts.size(), 1u);
  EXPECT_EQ(fake.timeouts[0], 0);

  deadline.reset();  // nothing to wait for at all: the loop gives up instead of hanging
  EXPECT_FALSE(fake.loop.RunUntil([] { return false; }));
}

}  // namespace
}  // namespace runtime
