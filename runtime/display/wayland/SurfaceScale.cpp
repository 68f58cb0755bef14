// Which scale a surface uses, scale to DPI, buffer geometry and pointer positions.
#include "runtime/display/wayland/SurfaceScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/paint/Dpi.h"

namespace runtime::wayland {
namespace {

// Scales 0.25 to 16, that is 30 to 1920 in 120ths.
constexpr int kMinScale120 = kScaleDenominator / 4;   // a compositor's nonsense is clamped
constexpr int kMaxScale120 = kScaleDenominator * 16;
static_assert(kDefaultDpi * kMaxScale120 / kScaleDenominator <= kMaxDpi, "the largest scale gives a DPI the fonts accept");

int Clamped(int scale120) { return std::clamp(scale120, kMinScale120, kMaxScale120); }

// Rounds up to the next multiple: 101 with 2 gives 102.
int RoundUpTo(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

int DpiForScale(int scale120) {
  // Rounded to the nearest: 180 gives (96 × 180 + 60) / 120 = 144.
  return (kDefaultDpi * Clamped(scale120) + kScaleDenominator / 2) / kScaleDenominator;
}

int WantedScale120(std::optional<int> preferred120, std::span<const int> output_scales, int current120) {
  // A preferred scale of zero or less counts as none.
  if (preferred120 && *preferred120 > 0) return Clamped(*preferred120);
  if (output_scales.empty()) return current120;
  // Starting at 1 keeps output scales below 1 from counting; the largest is capped at 16 before it
  // becomes 120ths: outputs of 1 and 3 give 360.
  int largest = 1;
  for (int scale : output_scales) largest = std::max(largest, scale);
  return Clamped(std::min(largest, kMaxScale120 / kScaleDenominator) * kScaleDenominator);
}

DeviceScale RuntimeScale(int scale120) {
  static_assert(DeviceScale::kDenominator == kScaleDenominator, "one scale in 120ths throughout");
  // Clamped to the runtime's bounds, not kMinScale120..kMaxScale120.
  return {std::clamp(scale120, kMinDeviceScale.per120, kMaxDeviceScale.per120)};
}

BufferGeometry GeometryFor(Size device, int scale120, bool viewporter) {
  const int scale = Clamped(scale120);
  // An empty or negative size still gives a buffer of 1 × 1.
  device = {std::max(device.width, 1), std::max(device.height, 1)};
  if (viewporter && scale != kScaleDenominator) {
    auto local = [scale](int pixels) {
      // Rounded to the nearest unit: 300 × 200 pixels at 180 gives a destination of 200 × 133.
      return std::max(1, (pixels * kScaleDenominator + scale / 2) / scale);
    };
    return {device, 1, {local(device.width), local(device.height)}, true};
  }
  // Rounded down: 180 gives buffer scale 1, so at 1.5 without a viewporter the frame is shown at
  // scale 1; at 240 a width of 301 is padded to 302, or 151 units.
  const int whole = std::max(1, scale / kScaleDenominator);
  const Size buffer{RoundUpTo(device.width, whole), RoundUpTo(device.height, whole)};
  return {buffer, whole, {buffer.width / whole, buffer.height / whole}, false};
}

Point DeviceFromSurface(double x, double y, int scale120) {
  const double factor = static_cast<double>(Clamped(scale120)) / kScaleDenominator;
  // floor rather than truncation, so a point just left of or above the surface (−0.5) gives −1,
  // not 0.
  return {static_cast<int>(std::floor(x * factor)), static_cast<int>(std::floor(y * factor))};
}

}  // namespace runtime::wayland
