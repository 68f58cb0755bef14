// Lengths given for 96 DPI, scaled to the display's DPI.
#pragma once

#include <cstdint>

#include "runtime/display/Display.h"

namespace runtime {

// `pixels` at 96 DPI, at `dpi`: rounded to the nearest pixel (halves up), and
// never below one pixel for a positive length.
constexpr int ScaleForDpi(int pixels, int dpi) {
  const auto scaled = static_cast<int>((static_cast<std::int64_t>(pixels) * dpi + kDefaultDpi / 2) / kDefaultDpi);
  return pixels > 0 && scaled < 1 ? 1 : scaled;
}

}  // namespace runtime
