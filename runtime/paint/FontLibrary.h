// FreeType, started for one runtime, and fontconfig's look-ups, loaded only when a face must be looked up.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "runtime/paint/FaceFinder.h"
#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/FileStamp.h"

namespace runtime {

// Started by the runtime's fonts on their first use; shut down when the last
// font that holds it is gone, so that nothing of FreeType stays allocated.
// Fontconfig (its module loaded, its configuration parsed, its caches
// opened) starts on the first look-up, which a font found in the font cache
// never makes.
class FontLibrary {
 public:
  static std::expected<std::shared_ptr<FontLibrary>, std::string> Start();
  // The version of fontconfig the runtime was built with. The font cache is
  // kept under it; the library in use is among the configuration stamps.
  static int FontconfigVersion();

  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  FT_Library FreeType() const { return freetype_; }
  bool FontconfigStarted() const { return finder_ != nullptr; }

  // Fontconfig's answers (FaceFinder); an error when its module cannot be had.
  std::expected<FaceMatch, std::string> Match(const FaceQuery& query);
  std::expected<std::vector<FaceMatch>, std::string> Choices(const FaceQuery& query);
  // fontconfig's (none before a look-up), and FreeType's own file.
  std::vector<FileStamp> ConfigurationStamps();

 private:
  explicit FontLibrary(FT_Library freetype) : freetype_(freetype) {}
  std::expected<FaceFinder*, std::string> Finder();

  FT_Library freetype_;
  std::unique_ptr<FaceFinder> finder_;
};

}  // namespace runtime
