// FreeType, started for one runtime, and fontconfig, started only when a face must be looked up.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/FileStamp.h"

struct _FcConfig;
struct _FcPattern;

namespace runtime {

// Started by the runtime's fonts on their first use; shut down when the last
// font that holds it is gone, so that nothing of FreeType or fontconfig stays
// allocated. Fontconfig (its configuration parsed, its caches opened) starts
// on the first look-up, which a font found in the font cache never makes.
class FontLibrary {
 public:
  static std::expected<std::shared_ptr<FontLibrary>, std::string> Start();
  // The fontconfig library's version; it does not start fontconfig.
  static int FontconfigVersion();

  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  FT_Library FreeType() const { return freetype_; }
  bool FontconfigStarted() const { return config_ != nullptr; }

  // Fontconfig's choice for a query; one look-up per face name, weight and
  // slant (the pattern carries no size), later calls reuse it.
  std::expected<FaceMatch, std::string> Match(const FaceQuery& query);
  // Every face fontconfig would fall back to for a query, best first.
  std::expected<std::vector<FaceMatch>, std::string> Choices(const FaceQuery& query);
  // Stamps of everything fontconfig's answers depend on: the configuration
  // files it loaded and their folders, the user's configuration files
  // (existing or not), the font folders and the cache folders.
  std::vector<FileStamp> ConfigurationStamps();

 private:
  explicit FontLibrary(FT_Library freetype) : freetype_(freetype) {}
  std::expected<_FcConfig*, std::string> Config();
  _FcPattern* Pattern(const FaceQuery& query);

  FT_Library freetype_;
  _FcConfig* config_ = nullptr;
  std::map<std::tuple<std::string, int, bool>, FaceMatch> matches_;
};

}  // namespace runtime
