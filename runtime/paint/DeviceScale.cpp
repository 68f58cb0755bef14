// Reading a device scale as a user writes it.
#include "runtime/paint/DeviceScale.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace runtime {

std::expected<DeviceScale, std::string> ParseDeviceScale(std::string_view text) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::unexpected(quoted + " is not a number");
  }
  const double per120 = std::round(value * DeviceScale::kDenominator);
  if (per120 < kMinDeviceScale.per120 || per120 > kMaxDeviceScale.per120) {
    return std::unexpected(quoted + " is outside " + ToString(kMinDeviceScale) + " to " + ToString(kMaxDeviceScale));
  }
  return DeviceScale{static_cast<int>(per120)};
}

std::string ToString(DeviceScale scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", scale.Factor());
  return text;
}

}  // namespace runtime
