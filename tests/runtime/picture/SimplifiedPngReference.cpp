// libpng's simplified read API as the decoder once used it, for comparing decodings.
#include "tests/runtime/picture/SimplifiedPngReference.h"

#include <png.h>

namespace runtime::testing {

std::optional<Bitmap> DecodeWithSimplifiedApi(std::span<const std::byte> data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = kPixelsAreArgb32 ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  const bool read = png_image_finish_read(&image, nullptr, bitmap.Pixels().data(), 0, nullptr) != 0;
  png_image_free(&image);  // libpng frees on failure itself; a second free does nothing
  if (!read) return std::nullopt;
  return bitmap;
}

}  // namespace runtime::testing
