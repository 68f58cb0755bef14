// Walking a PNG file's chunks for the fuzzers: CRCs and the header's shape.
#include "tests/fuzz/PngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace fuzz {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kLengthBytes = 4, kTypeBytes = 4, kCrcBytes = 4;
constexpr std::size_t kFrameBytes = kLengthBytes + kTypeBytes + kCrcBytes;
constexpr std::size_t kHeaderBytes = 13;
constexpr std::size_t kBitDepthAt = 8, kColorTypeAt = 9, kInterlaceAt = 12;  // within the header's data

constexpr std::array<std::uint8_t, 5> kColorTypes = {0, 2, 3, 4, 6};
constexpr std::array<std::uint8_t, 5> kBitDepths = {1, 2, 4, 8, 16};
constexpr std::size_t kInterlaceMethods = 2;

std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void WriteBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Calls visit(offset of the chunk, its data length) for every whole chunk in order.
template <typename Visit>
void ForEachChunk(std::span<const std::uint8_t> file, Visit visit) {
  std::size_t offset = kSignatureBytes;
  // The first test keeps files shorter than the signature from wrapping the unsigned subtraction.
  // Each later offset stays within the file, because the previous chunk was checked to fit.
  while (offset <= file.size() && file.size() - offset >= kFrameBytes) {
    const std::uint32_t length = ReadBigEndian32(&file[offset]);
    // The subtraction cannot wrap here, since the remaining bytes are at least kFrameBytes. For
    // example, with 12 bytes left the data length must be 0.
    if (length > file.size() - offset - kFrameBytes) return;
    visit(offset, length);
    offset += kFrameBytes + length;
  }
}

bool HasType(std::span<const std::uint8_t> file, std::size_t chunk, std::string_view type) {
  // This expects `chunk` to be a whole chunk from ForEachChunk, so the 4 type bytes lie inside the
  // span.
  return std::equal(type.begin(), type.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk + kLengthBytes));
}

// The position of `value` in `values`, or values.size() for any other.
template <std::size_t N>
std::size_t IndexOf(const std::array<std::uint8_t, N>& values, std::uint8_t value) {
  // ranges::find returns end() when the value is absent, so the distance is N: one extra slot for
  // any invalid value.
  return static_cast<std::size_t>(std::ranges::find(values, value) - values.begin());
}

}  // namespace

void FixPngChunkCrcs(std::span<std::uint8_t> file) {
  ForEachChunk(file, [file](std::size_t chunk, std::uint32_t length) {
    std::uint8_t* type = &file[chunk + kLengthBytes];
    // The type and data sit next to each other after the length field, so one pass covers both,
    // starting from zlib's initial CRC value.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(kTypeBytes + length));
    WriteBigEndian32(type + kTypeBytes + length, static_cast<std::uint32_t>(crc));
  });
}

std::size_t PngShapeOf(std::span<const std::uint8_t> file) {
  std::size_t color_type = kColorTypes.size(), bit_depth = kBitDepths.size(), interlace = kInterlaceMethods;
  bool first = true, transparency = false;
  ForEachChunk(file, [&](std::size_t chunk, std::uint32_t length) {
    // The header is read only from the first chunk, and only if its length is exactly 13.
    // Otherwise all three indices keep their "invalid" values.
    if (first && length == kHeaderBytes && HasType(file, chunk, "IHDR")) {
      const std::uint8_t* header = &file[chunk + kLengthBytes + kTypeBytes];
      color_type = IndexOf(kColorTypes, header[kColorTypeAt]);
      bit_depth = IndexOf(kBitDepths, header[kBitDepthAt]);
      // Interlace methods 0 and 1 keep their value; any higher one becomes 2.
      interlace = std::min<std::size_t>(header[kInterlaceAt], kInterlaceMethods);
    }
    transparency = transparency || HasType(file, chunk, "tRNS");
    first = false;
  });
  // This is a mixed-radix number of 6 × 6 × 3 × 2. For colour type 3 (index 2), depth 8 (index 3),
  // no interlace and a tRNS chunk: ((2·6+3)·3+0)·2+1 = 91.
  return ((color_type * (kBitDepths.size() + 1) + bit_depth) * (kInterlaceMethods + 1) + interlace) * 2 +
         (transparency ? 1 : 0);
}

}  // namespace fuzz
