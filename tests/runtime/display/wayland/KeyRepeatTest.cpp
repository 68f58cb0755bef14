// Tests of key repeat timing on a fake clock.
#include "runtime/display/wayland/KeyRepeat.h"

#include <gtest/gtest.h>

namespace runtime::wayland {
namespace {

using namespace std::chrono_literals;
using TimePoint = KeyRepeat::TimePoint;

// A fixed start an hour past the clock's epoch; every expected time below is an offset from it.
const TimePoint kStart = TimePoint{} + 1h;

TEST(KeyRepeatTest, RepeatsAfterTheDelayThenAtTheRate) {
  KeyRepeat repeat;
  repeat.SetRate(25, 600);  // every 40 ms after 600 ms
  repeat.Press(30, kStart);
  EXPECT_EQ(repeat.NextWake(), kStart + 600ms);
  EXPECT_EQ(repeat.TakeDue(kStart + 599ms), std::nullopt);
  EXPECT_EQ(repeat.TakeDue(kStart + 600ms), 30u);
  EXPECT_EQ(repeat.TakeDue(kStart + 600ms), std::nullopt) << "one repeat per due time";
  EXPECT_EQ(repeat.NextWake(), kStart + 640ms);
  // Taken a millisecond late at 641 ms, the next due time is still 640 + 40 = 680 ms, counted from
  // the schedule rather than from the wake.
  EXPECT_EQ(repeat.TakeDue(kStart + 641ms), 30u);
  EXPECT_EQ(repeat.NextWake(), kStart + 680ms) << "a late wake keeps the rhythm";
}

TEST(KeyRepeatTest, AStalledLoopGetsOneRepeatNotABurst) {
  KeyRepeat repeat;
  repeat.SetRate(25, 100);
  repeat.Press(30, kStart);
  const TimePoint late = kStart + 5s;
  EXPECT_EQ(repeat.TakeDue(late), 30u);
  EXPECT_EQ(repeat.TakeDue(late), std::nullopt);
  // After a five-second stall the next due time is counted from the late take, late + 1000/25 ms,
  // so the missed due times are dropped rather than caught up.
  EXPECT_EQ(repeat.NextWake(), late + 40ms);
}

TEST(KeyRepeatTest, StopsWhenItsKeyGoesUpOnly) {
  KeyRepeat repeat;
  repeat.SetRate(10, 200);
  repeat.Press(30, kStart);
  repeat.Press(31, kStart + 50ms);  // the key pressed last repeats
  // Key 30 is no longer the repeating one, so its release leaves 31's schedule, 50 + 200 = 250 ms,
  // untouched.
  repeat.Release(30);
  EXPECT_EQ(repeat.NextWake(), kStart + 250ms);
  EXPECT_EQ(repeat.TakeDue(kStart + 250ms), 31u);
  repeat.Release(31);
  EXPECT_EQ(repeat.NextWake(), std::nullopt);
  EXPECT_EQ(repeat.TakeDue(kStart + 10s), std::nullopt);
}

TEST(KeyRepeatTest, RateZeroTurnsRepeatOffAndOddValuesAreBounded) {
  KeyRepeat repeat;
  repeat.Press(30, kStart);
  repeat.SetRate(0, 500);
  EXPECT_EQ(repeat.NextWake(), std::nullopt) << "a key repeating when repeat is turned off stops";
  repeat.Press(30, kStart);
  EXPECT_EQ(repeat.NextWake(), std::nullopt);

  repeat.SetRate(5000, -20);  // faster than a millisecond, a negative delay
  repeat.Press(30, kStart);
  // The negative delay is held at zero, so the first repeat is due at the press itself.
  EXPECT_EQ(repeat.NextWake(), kStart);
  EXPECT_EQ(repeat.TakeDue(kStart), 30u);
  // 5000 per second would be 0.2 ms apart; the interval is held at 1 ms.
  EXPECT_EQ(repeat.NextWake(), kStart + 1ms);
}

}  // namespace
}  // namespace runtime::wayland
