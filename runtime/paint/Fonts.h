// The runtime's fonts: found through the font cache or fontconfig, measured, and shared while open.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "runtime/paint/Font.h"
#include "runtime/paint/FontCache.h"

namespace runtime {

// A font is found in the font cache when it can be, and through fontconfig
// otherwise, which then stores its answer with the face's metrics and
// advances. A font from the cache takes its metrics, advances and glyphs
// from there and opens its face through FreeType only for a glyph the cache
// lacks; the glyphs so rendered are written back to the cache after the
// frame that drew them (the runtime's context calls WriteBack once it has
// painted) and when the fonts go, so that the next start with the same texts
// needs no FreeType, even after a program that was killed. A font
// whose letters have no width or whose height is 0 cannot lay out a window:
// the next face fontconfig offers for the request is tried instead, and
// when none can be measured, opening it is an error.
class Fonts {
 public:
  // With the font cache in its default place ($XDG_CACHE_HOME/quindle/fonts).
  Fonts();
  // With the font cache in `cache_file`; none keeps no cache.
  explicit Fonts(std::optional<std::string> cache_file);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The font for a request at a DPI; equal requests share one font.
  std::expected<std::shared_ptr<const Font>, std::string> Open(const FontRequest& request, int dpi);
  // Whether fontconfig has been started (a font was not in the cache).
  bool FontconfigStarted() const;
  // Keeps in the font cache what the open fonts rendered through FreeType
  // since they were last kept, and writes the file if that added anything.
  // Cheap when nothing was rendered.
  void WriteBack();
  // Whether FreeType has been started (a font or a glyph was not in the cache).
  bool FreeTypeStarted() const;

 private:
  using Key = std::tuple<std::string, int, int, bool, bool, bool, int>;

  std::expected<std::shared_ptr<const Font>, std::string> Find(const FontRequest& request, int dpi);
  std::expected<std::shared_ptr<const Font>, std::string> OpenMeasurable(const FontRequest& request, int dpi,
                                                                         const FaceMatch& match,
                                                                         const SizedFace* cached = nullptr,
                                                                         bool* failed_to_open = nullptr);

  std::optional<std::string> cache_file_;
  std::optional<FontCache> cache_;  // read on the first Open
  std::shared_ptr<FontLibrary> library_;
  std::map<Key, std::shared_ptr<const Font>> open_;
  std::map<Key, int> kept_renders_;  // each font's Renders() when it was last kept
};

}  // namespace runtime
