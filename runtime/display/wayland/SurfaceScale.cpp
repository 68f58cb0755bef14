// Scale to DPI, buffer geometry and pointer positions.
#include "runtime/display/wayland/SurfaceScale.h"

#include <algorithm>
#include <cmath>

namespace runtime::wayland {
namespace {

constexpr int kBaseDpi = 96;
constexpr int kMinScale120 = kScaleDenominator / 4;   // a compositor's nonsense is clamped
constexpr int kMaxScale120 = kScaleDenominator * 16;

int Clamped(int scale120) { return std::clamp(scale120, kMinScale120, kMaxScale120); }

int RoundUpTo(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

int DpiForScale(int scale120) {
  return (kBaseDpi * Clamped(scale120) + kScaleDenominator / 2) / kScaleDenominator;
}

BufferGeometry GeometryFor(Size device, int scale120, bool viewporter) {
  const int scale = Clamped(scale120);
  device = {std::max(device.width, 1), std::max(device.height, 1)};
  if (viewporter && scale != kScaleDenominator) {
    auto local = [scale](int pixels) {
      return std::max(1, (pixels * kScaleDenominator + scale / 2) / scale);
    };
    return {device, 1, {local(device.width), local(device.height)}, true};
  }
  const int whole = std::max(1, scale / kScaleDenominator);
  const Size buffer{RoundUpTo(device.width, whole), RoundUpTo(device.height, whole)};
  return {buffer, whole, {buffer.width / whole, buffer.height / whole}, false};
}

Point DeviceFromSurface(double x, double y, int scale120) {
  const double factor = static_cast<double>(Clamped(scale120)) / kScaleDenominator;
  return {static_cast<int>(std::floor(x * factor)), static_cast<int>(std::floor(y * factor))};
}

}  // namespace runtime::wayland
