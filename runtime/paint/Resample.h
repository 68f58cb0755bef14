// Resizing a picture for a device scale: an area (box) filter to reduce, a bilinear one to enlarge.
#pragma once

#include <optional>

#include "runtime/paint/Bitmap.h"

namespace runtime {

// The largest picture a resampling makes, in bytes: 64 MB, a 4096 x 4096 picture.
inline constexpr std::size_t kMaxResampledBytes = std::size_t{4096} * 4096 * sizeof(Rgba);

// `source` resized to `size`, each axis on its own: an axis that shrinks
// averages the source pixels each target pixel covers, weighted by how much
// of each it covers (a box filter, which keeps thin lines as lighter lines
// rather than dropping them); an axis that grows interpolates linearly
// between the two nearest source pixel centres (bilinear, edges held).
// Colours are averaged premultiplied by their alpha, so that a transparent
// pixel's colour never bleeds into an edge. The same size gives a copy.
// Nothing when either bitmap is empty or the result would pass
// kMaxResampledBytes or the memory cannot be had.
std::optional<Bitmap> Resample(const Bitmap& source, Size size);

}  // namespace runtime
