// A file-descriptor source that asks for more than reading: the events it wants are polled, and any report wakes it.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <optional>
#include <vector>

#include "runtime/events/EventLoop.h"

namespace {

TEST(EventLoopFdEventsTest, PollsWhatTheSourceWantsAtEachWaitAndRunsItOnAnyReport) {
  std::vector<short> asked;  // the events polled for fd 7, wait by wait
  short report = POLLOUT;
  runtime::LoopClock::time_point now{};
  runtime::EventLoop loop([&] { return now; },
                          [&](std::span<pollfd> fds, int) {
                            for (pollfd& fd : fds) {
                              if (fd.fd == 7) {
                                asked.push_back(fd.events);
                                fd.revents = report;
                              }
                            }
                            return 1;
                          });
  short wanted = POLLIN | POLLOUT;  // output is queued
  int woken = 0;
  loop.AddFd(7, [&] { ++woken; wanted = POLLIN; }, [&] { return wanted; });
  EXPECT_TRUE(loop.RunUntil([&] { return woken == 1; }));
  report = POLLHUP;  // a peer that hung up wakes the source too, so it can notice
  EXPECT_TRUE(loop.RunUntil([&] { return woken == 2; }));
  EXPECT_EQ(asked, (std::vector<short>{POLLIN | POLLOUT, POLLIN}));
}

TEST(EventLoopFdEventsTest, APlainSourceWaitsForReadingOnly) {
  short asked = 0;
  runtime::EventLoop loop([] { return runtime::LoopClock::time_point{}; },
                          [&](std::span<pollfd> fds, int) {
                            asked = fds[0].events;
                            fds[0].revents = POLLIN;
                            return 1;
                          });
  bool read = false;
  loop.AddFd(3, [&] { read = true; });
  EXPECT_TRUE(loop.RunUntil([&] { return read; }));
  EXPECT_EQ(asked, POLLIN);
}

// A connection whose call waits for an answer: the loop waits no longer
// than the call's deadline, then runs the source although nothing came.
TEST(EventLoopFdEventsTest, ASourceWithADeadlineRunsWhenItPassesAndTheWaitIsBoundedByIt) {
  using namespace std::chrono_literals;
  runtime::LoopClock::time_point now{};
  std::vector<int> waits;
  runtime::EventLoop loop([&] { return now; },
                          [&](std::span<pollfd>, int timeout_ms) {
                            waits.push_back(timeout_ms);
                            now += std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
                            return 0;
                          });
  std::optional<runtime::LoopClock::time_point> deadline = now + 25ms;
  int runs = 0;
  loop.AddFd(5, [&] { ++runs; deadline.reset(); }, [] { return static_cast<short>(POLLIN); },
             [&] { return deadline; });
  loop.AddTimer(1000ms, [] {});  // something else the loop could wait for
  EXPECT_TRUE(loop.RunUntil([&] { return runs == 1; }));
  EXPECT_EQ(waits, (std::vector<int>{25}));
  // Without a deadline it waits for its other sources only.
  EXPECT_TRUE(loop.RunUntil([&] { return now >= runtime::LoopClock::time_point{} + 1000ms; }));
  EXPECT_EQ(waits.back(), 975);
  EXPECT_EQ(runs, 1);
}

}  // namespace
