// Decoding a PNG file to 8-bit RGBA pixels, with libpng: the PNG module's code (runtime_png_decoder), not the runtime's.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "runtime/paint/Bitmap.h"
#include "runtime/picture/PictureDecoder.h"  // kMaxPictureSide, kMaxPicturePixels

namespace runtime {

// Data of this size or less are refused without a look: no PNG with a header,
// image data and an end fits in them.
inline constexpr std::size_t kMaxRefusedPngBytes = 56;

// Decodes a whole PNG file of any colour type, bit depth and interlace to
// 8-bit red, green, blue and straight alpha. The samples come out as stored:
// no gamma or colour-profile correction is applied. The error says why the
// data were refused. Pictures over kMaxPictureSide or kMaxPicturePixels
// (PictureDecoder.h) are refused before any pixel memory is allocated. The
// runtime calls it through its Pictures, which load the module that holds it.
std::expected<Bitmap, std::string> DecodePng(std::span<const std::byte> data);

}  // namespace runtime
