// The device scale: how many device pixels make one logical pixel of a window, in 120ths.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "runtime/paint/Geometry.h"

namespace runtime {

// A window is laid out in logical pixels at the font DPI and drawn into a
// frame of its logical size times the device scale. The scale is kept in
// 120ths, as Wayland's fractional scale gives it, so that 1.25, 1.5 and 1.75
// are exact and every display speaks the same numbers.
struct DeviceScale {
  static constexpr int kDenominator = 120;
  int per120 = kDenominator;

  static constexpr DeviceScale Whole(int factor) { return {factor * kDenominator}; }
  constexpr bool IsOne() const { return per120 == kDenominator; }
  constexpr bool IsWhole() const { return per120 % kDenominator == 0; }
  double Factor() const { return static_cast<double>(per120) / kDenominator; }

  // A logical edge (a coordinate, not a length) in device pixels, rounded to
  // the nearest with halves up. Every edge is mapped on its own, so two
  // controls that share an edge in logical pixels share it in device pixels:
  // neither a gap nor an overlap opens between them at a fractional scale.
  constexpr int Edge(int logical) const {
    const std::int64_t scaled = std::int64_t{logical} * per120 + kDenominator / 2;
    // Rounded toward minus infinity, so that negative edges map as positive ones do.
    const std::int64_t floored = scaled >= 0 ? scaled / kDenominator : -((-scaled + kDenominator - 1) / kDenominator);
    return Saturated(floored);
  }
  // A rectangle by its edges: its size is the difference of the mapped edges.
  constexpr Rect Map(Rect logical) const {
    const int left = Edge(logical.Left());
    const int top = Edge(logical.Top());
    return {left, top, Saturated(std::int64_t{Edge(logical.Right())} - left),
            Saturated(std::int64_t{Edge(logical.Bottom())} - top)};
  }
  constexpr Size Map(Size logical) const { return {Edge(logical.width), Edge(logical.height)}; }
  constexpr Point Map(Point logical) const { return {Edge(logical.x), Edge(logical.y)}; }
  // The DPI a window drawn at this scale renders its text and marks at: the
  // font DPI times the scale, to the nearest whole DPI.
  constexpr int DeviceDpi(int font_dpi) const {
    return Saturated((std::int64_t{font_dpi} * per120 + kDenominator / 2) / kDenominator);
  }

  friend constexpr bool operator==(DeviceScale, DeviceScale) = default;
};

// The largest scale accepted: a window at 8 times its size is already wider
// than most screens, and a scale beyond it is a mistake in a setting.
inline constexpr DeviceScale kMaxDeviceScale = DeviceScale::Whole(8);
// The smallest: below it a window's text cannot be read.
inline constexpr DeviceScale kMinDeviceScale{DeviceScale::kDenominator / 2};

// A scale as a user writes it ("2", "1.5"), to the nearest 120th; why not
// when it is no number, not finite, or outside kMinDeviceScale ..
// kMaxDeviceScale.
std::expected<DeviceScale, std::string> ParseDeviceScale(std::string_view text);

// "2", "1.5", "1.25": for messages.
std::string ToString(DeviceScale scale);

}  // namespace runtime
