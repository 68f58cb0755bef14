// PNG decoding: the checks around libpng, which reads the rows (PngRowReader).
#include "runtime/picture/PngDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/picture/PngRowReader.h"

namespace runtime {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12;  // length, type and CRC around the chunk data
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

// The chunks that describe a colour space. The pictures are to be shown as
// stored, so these chunks are dropped before libpng sees them: none of them
// can then change a sample or refuse a file.
constexpr std::array<std::string_view, 4> kColorSpaceChunks = {"gAMA", "cHRM", "sRGB", "iCCP"};

bool HasSignature(std::span<const std::byte> data) {
  return data.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin(),
                    [](std::uint8_t a, std::byte b) { return a == std::to_integer<std::uint8_t>(b); });
}

std::uint32_t ReadBigEndian32(std::span<const std::byte> bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | std::to_integer<std::uint32_t>(bytes[i]);
  return value;
}

bool IsColorSpaceChunk(std::span<const std::byte> type) {
  return std::ranges::any_of(kColorSpaceChunks, [type](std::string_view name) {
    return std::equal(name.begin(), name.end(), type.begin(),
                      [](char a, std::byte b) { return static_cast<std::byte>(a) == b; });
  });
}

// A copy of the file without its colour-space chunks; every other byte is
// kept as it is, so libpng still checks the rest. Where the chunk structure
// breaks, the remainder is copied unchanged for libpng to refuse.
std::vector<std::byte> WithoutColorSpaceChunks(std::span<const std::byte> data) {
  std::vector<std::byte> result(data.begin(), data.begin() + kPngSignature.size());
  result.reserve(data.size());
  std::size_t offset = kPngSignature.size();
  while (data.size() - offset >= kChunkFrame) {
    std::uint32_t length = ReadBigEndian32(data.subspan(offset, 4));
    if (length > kMaxChunkLength || length > data.size() - offset - kChunkFrame) break;
    std::span<const std::byte> chunk = data.subspan(offset, kChunkFrame + length);
    if (!IsColorSpaceChunk(chunk.subspan(4, 4))) result.insert(result.end(), chunk.begin(), chunk.end());
    offset += chunk.size();
  }
  result.insert(result.end(), data.begin() + static_cast<std::ptrdiff_t>(offset), data.end());
  return result;
}

}  // namespace

std::expected<Bitmap, std::string> DecodePng(std::span<const std::byte> data) {
  if (data.size() <= kMaxRefusedPngBytes) return std::unexpected("too short for a PNG");
  if (!HasSignature(data)) return std::unexpected("no PNG signature");

  std::vector<std::byte> stripped;
  try {
    stripped = WithoutColorSpaceChunks(data);
  } catch (const std::bad_alloc&) {
    return std::unexpected("no memory for a copy of the PNG");
  }
  PngRowReader reader(stripped);
  std::expected<PngHeader, std::string> header = reader.ReadHeader();
  if (!header) return std::unexpected("PNG header refused: " + header.error());
  // Checked before any pixel memory is allocated: the header alone may claim
  // a picture of gigabytes.
  if (header->width > static_cast<std::uint32_t>(kMaxPictureSide) ||
      header->height > static_cast<std::uint32_t>(kMaxPictureSide) ||
      static_cast<long long>(header->width) * header->height > kMaxPicturePixels) {
    return std::unexpected("PNG too large: " + std::to_string(header->width) + " x " +
                           std::to_string(header->height));
  }
  std::optional<Bitmap> allocated = Bitmap::Allocate(static_cast<int>(header->width), static_cast<int>(header->height));
  if (!allocated) return std::unexpected("no memory for the PNG's pixels");
  Bitmap& bitmap = *allocated;
  if (std::expected<void, std::string> rows = reader.ReadRgba(bitmap.Pixels()); !rows) {
    return std::unexpected("PNG data refused: " + rows.error());
  }
  return std::move(*allocated);
}

}  // namespace runtime
