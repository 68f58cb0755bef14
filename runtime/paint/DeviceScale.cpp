// Reading a device scale as a user writes it.
#include "runtime/paint/DeviceScale.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace runtime {
namespace {

constexpr std::uint64_t kTooLarge = 1'000'000;  // a whole part past any scale stops growing here
constexpr std::size_t kFractionDigits = 9;     // further digits could move the 120ths only at a tie

// "digits[.digits]" (either part may be empty, not both), read exactly and
// whatever the locale's decimal point, in 120ths rounded half up; nothing
// for any other text.
std::optional<std::uint64_t> DecimalIn120ths(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole_part = text.substr(0, point);
  const std::string_view fraction_part = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (whole_part.empty() && fraction_part.empty()) return std::nullopt;
  if (!digits(whole_part) || !digits(fraction_part)) return std::nullopt;
  std::uint64_t whole = 0;
  for (char c : whole_part) whole = std::min(whole * 10 + static_cast<std::uint64_t>(c - '0'), kTooLarge);
  std::uint64_t fraction = 0, scale = 1;
  for (char c : fraction_part.substr(0, kFractionDigits)) {
    fraction = fraction * 10 + static_cast<std::uint64_t>(c - '0');
    scale *= 10;
  }
  const std::uint64_t per120 = DeviceScale::kDenominator;
  return whole * per120 + (fraction * per120 + scale / 2) / scale;
}

}  // namespace

std::expected<DeviceScale, std::string> ParseDeviceScale(std::string_view text) {
  std::string quoted = "\"";  // appended piece by piece: GCC 12 at -O3 warns wrongly (-Wrestrict) of "\"" + std::string
  quoted += text;
  quoted += '"';
  const std::optional<std::uint64_t> per120 = DecimalIn120ths(text);
  if (!per120) return std::unexpected(quoted + " is not a number");
  if (*per120 < static_cast<std::uint64_t>(kMinDeviceScale.per120) ||
      *per120 > static_cast<std::uint64_t>(kMaxDeviceScale.per120)) {
    return std::unexpected(quoted + " is outside " + ToString(kMinDeviceScale) + " to " + ToString(kMaxDeviceScale));
  }
  return DeviceScale{static_cast<int>(*per120)};
}

std::string ToString(DeviceScale scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", scale.Factor());
  return text;
}

}  // namespace runtime
