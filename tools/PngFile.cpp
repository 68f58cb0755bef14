// Writing a bitmap to a PNG file through libpng's simplified writer.
#include "tools/PngFile.h"

#include <png.h>

#include <fstream>
#include <vector>

namespace tools {

// The picture is encoded twice into memory: the first call, given no buffer, only reports the
// encoded size, and the second fills a buffer of exactly that size. The file is opened only after
// both calls succeed, so a picture libpng rejects leaves `path` untouched.
std::expected<void, std::string> WritePngFile(const std::filesystem::path& path, const runtime::Bitmap& bitmap) {
  if (bitmap.IsEmpty()) return std::unexpected(path.string() + ": the picture is empty");
  // libpng's simplified API needs the struct zeroed and its version set before any call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = runtime::kPixelsAreArgb32 ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;  // the pixels' order in memory
  const void* pixels = bitmap.Pixels().data();
  png_alloc_size_t size = 0;
  // Passing 0 as convert_to_8_bit keeps the 8-bit samples as they are, and a row stride of 0 tells
  // libpng that the rows are tightly packed, width times four bytes apart.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) {
    return std::unexpected(path.string() + ": libpng could not encode the picture: " + image.message);
  }
  std::vector<unsigned char> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr)) {
    return std::unexpected(path.string() + ": libpng could not encode the picture: " + image.message);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  // The file was already truncated when it was opened. A failed open also shows up here, because
  // writing to an unopened stream sets its failbit.
  if (!file.flush()) return std::unexpected(path.string() + ": cannot write");
  return {};
}

}  // namespace tools
