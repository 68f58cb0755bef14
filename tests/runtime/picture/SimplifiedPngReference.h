// libpng's simplified read API as the decoder once used it: a reference for the pictures it decodes right.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "runtime/paint/Bitmap.h"

namespace runtime::testing {

// The file as libpng's simplified API reads it to 8-bit RGBA with 16-bit
// samples taken as sRGB (so no gamma applies without a gAMA chunk), or
// nothing if it refuses the file. Right for every picture but the 16-bit
// interlaced ones taller than a row.
std::optional<Bitmap> DecodeWithSimplifiedApi(std::span<const std::byte> data);

}  // namespace runtime::testing
