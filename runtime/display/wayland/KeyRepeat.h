// Key repeat as the compositor asks for it: when a held key is typed again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace runtime::wayland {

// Times the repeats of the one key held last (as wl_keyboard.repeat_info
// describes them: a delay before the first, then a rate per second). It reads
// no clock: every call is given the time, so that tests use a fake one.
class KeyRepeat {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A rate of 0 (or less) turns repeating off; a negative delay counts as 0.
  void SetRate(std::int32_t per_second, std::int32_t delay_ms);
  // `key` went down at `now` and repeats; it replaces any key repeating before.
  void Press(std::uint32_t key, TimePoint now);
  // `key` went up: it stops if it is the repeating one.
  void Release(std::uint32_t key);
  void Stop() { key_.reset(); }

  // When the next repeat is due; nothing while no key repeats.
  std::optional<TimePoint> NextWake() const;
  // The repeating key when a repeat is due at `now`, once per call. A loop
  // that fell behind gets one repeat and the rhythm starts again from `now`,
  // so that a stall never releases a burst of keys.
  std::optional<std::uint32_t> TakeDue(TimePoint now);

 private:
  std::chrono::milliseconds interval_{40};  // 25 per second until the compositor says
  std::chrono::milliseconds delay_{400};
  bool enabled_ = true;
  std::optional<std::uint32_t> key_;
  TimePoint due_;
};

}  // namespace runtime::wayland
