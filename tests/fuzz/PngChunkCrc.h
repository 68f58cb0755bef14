// Rewriting the CRCs of a PNG file's chunks, so that mutated files reach the code behind libpng's CRC check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// Gives every whole chunk after the 8-byte signature the CRC of its type and
// data (zlib's crc32, which PNG uses). The walk stops at the first chunk
// whose length runs past the end; the rest is left as it is.
void FixPngChunkCrcs(std::span<std::uint8_t> file);

}  // namespace fuzz
