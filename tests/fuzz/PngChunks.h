// Walking a PNG file's chunks for the fuzzers: rewriting their CRCs, and the header's shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// Gives every whole chunk after the 8-byte signature the CRC of its type and
// data (zlib's crc32, which PNG uses). The walk stops at the first chunk
// whose length runs past the end; the rest is left as it is.
void FixPngChunkCrcs(std::span<std::uint8_t> file);

// What libpng decodes differently: the header's colour type, bit depth and
// interlace method, and whether a tRNS chunk follows. Values outside the
// PNG's own each count as one more.
inline constexpr std::size_t kPngShapes = 6 * 6 * 3 * 2;

// The file's shape as a number below kPngShapes; a file without a header
// chunk first counts as having invalid values in it.
std::size_t PngShapeOf(std::span<const std::uint8_t> file);

}  // namespace fuzz
