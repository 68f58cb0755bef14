// Reading a PNG held in memory through libpng's row API, into 8-bit pixels in the runtime's order (Color.h).
//
// libpng reports errors by longjmp. Only the two small C-style functions in
// PngRowReader.cpp call setjmp; nothing with a destructor lives in them, and
// this class, which owns libpng's state, stays outside every jump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "runtime/paint/Color.h"

namespace runtime {

struct PngRowReaderState;

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class PngRowReader {
 public:
  // `data` must outlive the reader; it is read as libpng asks for it.
  explicit PngRowReader(std::span<const std::byte> data);
  ~PngRowReader();
  PngRowReader(const PngRowReader&) = delete;
  PngRowReader& operator=(const PngRowReader&) = delete;

  // Reads the signature and every chunk before the image data.
  std::expected<PngHeader, std::string> ReadHeader();

  // Decodes the image data into `pixels`, width * height of them, row by
  // row: palettes, low bit depths, grey and transparency expanded, 16-bit
  // samples reduced by rounding v * 255 / 65535, Adam7 passes put together.
  // No gamma or colour correction is applied. Call after ReadHeader.
  std::expected<void, std::string> ReadRgba(std::span<Rgba> pixels);

 private:
  std::unique_ptr<PngRowReaderState> state_;
};

}  // namespace runtime
