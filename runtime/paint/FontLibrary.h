// The modules behind the runtime's fonts: fontconfig's look-ups and FreeType's faces, each loaded when first needed.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "runtime/paint/FaceFinder.h"
#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/FaceRasterizer.h"
#include "runtime/paint/FileStamp.h"

namespace runtime {

// Made by the runtime's fonts on their first use; gone when the last font
// that holds it is, so that nothing of FreeType stays allocated. Fontconfig
// (its module loaded, its configuration parsed, its caches opened) starts on
// the first look-up, which a font found in the font cache never makes;
// FreeType (its module loaded, the library started) on the first face to
// open, which a font whose glyphs the font cache holds never opens.
class FontLibrary {
 public:
  FontLibrary() = default;
  // The version of fontconfig the runtime was built with. The font cache is
  // kept under it; the library in use is among the configuration stamps.
  static int FontconfigVersion();

  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  bool FontconfigStarted() const { return finder_ != nullptr; }
  bool FreeTypeStarted() const { return rasterizer_ != nullptr; }

  // Fontconfig's answers (FaceFinder); an error when its module cannot be had.
  std::expected<FaceMatch, std::string> Match(const FaceQuery& query);
  std::expected<std::vector<FaceMatch>, std::string> Choices(const FaceQuery& query);
  // A face at a pixel size through FreeType (FaceRasterizer).
  std::expected<std::unique_ptr<RasterFace>, std::string> OpenFace(const FaceMatch& match, int pixel_size);
  // Fontconfig's stamps (none before a look-up), and the files of FreeType and
  // its module, which this loads if it is not yet.
  std::vector<FileStamp> ConfigurationStamps();

 private:
  std::expected<FaceFinder*, std::string> Finder();
  std::expected<FaceRasterizer*, std::string> Rasterizer();

  std::unique_ptr<FaceFinder> finder_;
  std::unique_ptr<FaceRasterizer> rasterizer_;
};

}  // namespace runtime
