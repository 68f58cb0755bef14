// Rewriting the CRCs of a PNG file's chunks after a mutation.
#include "tests/fuzz/PngChunkCrc.h"

#include <zlib.h>

namespace fuzz {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kLengthBytes = 4, kTypeBytes = 4, kCrcBytes = 4;

std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void WriteBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

void FixPngChunkCrcs(std::span<std::uint8_t> file) {
  constexpr std::size_t kFrame = kLengthBytes + kTypeBytes + kCrcBytes;
  // The 8-byte signature is skipped unchecked; each chunk then is length, type, data and CRC.
  std::size_t offset = kSignatureBytes;
  // Testing offset <= size first keeps the unsigned subtraction from wrapping; the walk stops when
  // fewer than 12 bytes remain.
  while (offset <= file.size() && file.size() - offset >= kFrame) {
    const std::uint32_t length = ReadBigEndian32(&file[offset]);
    // A length reaching past the end stops the walk and leaves later bytes alone. For example,
    // with 20 bytes and offset 8, only length 0 fits.
    if (length > file.size() - offset - kFrame) break;
    std::uint8_t* type = &file[offset + kLengthBytes];
    // The CRC covers the type and data but not the length field.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(kTypeBytes + length));
    WriteBigEndian32(type + kTypeBytes + length, static_cast<std::uint32_t>(crc));
    offset += kFrame + length;
  }
}

}  // namespace fuzz
