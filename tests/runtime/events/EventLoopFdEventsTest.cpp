// A file-descriptor source that asks for more than reading: the events it wants are polled, and any report wakes it.
#include <gtest/gtest.h>

#include <poll.h>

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

}  // namespace
