// Key repeat timing.
#include "runtime/display/wayland/KeyRepeat.h"

#include <algorithm>

namespace runtime::wayland {

void KeyRepeat::SetRate(std::int32_t per_second, std::int32_t delay_ms) {
  enabled_ = per_second > 0;
  // Integer division: 30 per second gives 33 ms; a rate above 1000 would give 0, hence the 1 ms
  // floor.
  if (enabled_) interval_ = std::max(std::chrono::milliseconds{1}, std::chrono::milliseconds{1000 / per_second});
  delay_ = std::chrono::milliseconds{std::max(delay_ms, 0)};
  // Turning repeat off drops a key already repeating, so NextWake and TakeDue report nothing.
  if (!enabled_) key_.reset();
}

void KeyRepeat::Press(std::uint32_t key, TimePoint now) {
  if (!enabled_) return;
  key_ = key;
  due_ = now + delay_;
}

void KeyRepeat::Release(std::uint32_t key) {
  if (key_ == key) key_.reset();
}

std::optional<KeyRepeat::TimePoint> KeyRepeat::NextWake() const {
  if (!key_) return std::nullopt;
  return due_;
}

std::optional<std::uint32_t> KeyRepeat::TakeDue(TimePoint now) {
  if (!key_ || now < due_) return std::nullopt;
  due_ += interval_;
  // With a 40 ms interval, due at 100 and called at 250: due becomes 140, still past, so it
  // restarts at 290 and only one repeat is returned.
  if (due_ <= now) due_ = now + interval_;
  return key_;
}

}  // namespace runtime::wayland
