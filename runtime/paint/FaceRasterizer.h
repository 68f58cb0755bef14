// FreeType behind an interface: faces opened, measured and rendered in a module the fonts load when the font cache falls short.
//
// A font whose metrics, advances and drawn characters are in the font cache
// (FontCache) needs no rasteriser at all, which on most starts is every font;
// so FreeType and the libraries it pulls in (brotli among them) are not
// linked into the runtime but into the module quindle-freetype.so
// (FreeTypeRasterizer.cpp), loaded with runtime/loadable/LoadableModule.h.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/Glyph.h"

namespace runtime {

// One face of a font file set to one pixel size, with the emboldening and
// slant its FaceMatch asks FreeType to synthesise.
class RasterFace {
 public:
  virtual ~RasterFace() = default;
  virtual FaceMetrics Metrics() const = 0;
  // The hinted, synthesised advance of a character in whole pixels, without
  // rendering it: what Render(code).advance gives. 0 for a character the
  // face has nothing for.
  virtual int Advance(char32_t code) = 0;
  // The character rendered in 8-bit coverage; an empty glyph (advance only,
  // or nothing) when it cannot be.
  virtual Glyph Render(char32_t code) = 0;
};

class FaceRasterizer {
 public:
  virtual ~FaceRasterizer() = default;
  // Opens the face at `pixel_size` (the em in pixels). The rasteriser
  // outlives every face it opened.
  virtual std::expected<std::unique_ptr<RasterFace>, std::string> Open(const FaceMatch& match, int pixel_size) = 0;
  // The files whose contents decide how characters come out: the FreeType
  // library the module was loaded with, and the module itself. The font
  // cache stamps them, so that an upgrade drops what it holds.
  virtual std::vector<std::string> LibraryFiles() = 0;
};

// The module's file and entry: a new FaceRasterizer (FreeType is started on
// its first face), or null when `version` is not the module's runtime version.
inline constexpr const char* kFaceRasterizerModuleFile = "quindle-freetype.so";
inline constexpr const char* kFaceRasterizerModuleEntry = "quindle_open_face_rasterizer";
using OpenFaceRasterizer = FaceRasterizer* (*)(const char* version, std::string& error);  // ModuleEntry.h

}  // namespace runtime
