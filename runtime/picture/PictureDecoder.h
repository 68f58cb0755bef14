// Decoding PNG data behind an interface: libpng lives in a module the runtime loads when the picture cache falls short.
//
// A picture that the picture cache (PictureCache) holds needs no decoder,
// which on most starts is every picture; so libpng (and the maths library it
// needs) is not linked into the runtime but into the module quindle-png.so
// (png/PngModule.cpp, over PngDecoder.cpp), loaded with
// runtime/loadable/LoadableModule.h by Pictures on its first miss.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "runtime/paint/Bitmap.h"

namespace runtime {

// Pictures beyond these are refused before any pixel memory is allocated,
// by the decoder and by the picture cache's reader alike.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // The whole PNG file decoded to 8-bit RGBA with straight alpha, its
  // samples as stored (DecodePng in PngDecoder.h); or why it was refused.
  virtual std::expected<Bitmap, std::string> DecodePng(std::span<const std::byte> data) = 0;
};

// The module's file and entry: a new PictureDecoder, or null when `version`
// is not the module's runtime version.
inline constexpr const char* kPictureDecoderModuleFile = "quindle-png.so";
inline constexpr const char* kPictureDecoderModuleEntry = "quindle_open_picture_decoder";
using OpenPictureDecoder = PictureDecoder* (*)(const char* version, std::string& error);  // ModuleEntry.h

}  // namespace runtime
