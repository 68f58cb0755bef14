// A font opened by face name at a point size and DPI: metrics and glyphs of 8-bit text.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/Glyph.h"

namespace runtime {

class FontLibrary;
class RasterFace;

struct FontRequest {
  std::string face;
  int points = 10;
  int weight = 400;  // 100 (thin) .. 900 (black); 400 regular, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// The font that a request leaves unsaid: a window's font record fills in
// what it gives, and the message box uses it as it is.
inline constexpr std::string_view kDefaultFontFace = "Segoe UI";
inline constexpr int kDefaultFontPoints = 9;

// round(points * dpi / 72): the em size in pixels.
int PointsToPixels(int points, int dpi);

// Texts are Windows-1252; each byte is one character. A font opened with
// what the font cache keeps of its face (SizedFace) has its metrics and every
// advance from there, and the glyphs the cache holds; its face is opened
// through FreeType (FontLibrary) only when a glyph the cache lacks is drawn.
// A font opened without opens its face at once and measures through it.
// Measuring loads a glyph's outline only; glyphs are rendered once, when
// first drawn, and both are kept for the font's life. Fonts are opened
// through the runtime's Fonts (paint/Fonts.h), which shares them.
class Font {
 public:
  // A size, DPI or weight out of range is an error before any face is looked up.
  static std::expected<void, std::string> CheckRequest(const FontRequest& request, int dpi);
  // The font of the face that fontconfig (or the font cache) found for the
  // request: from `cached` (the font cache's SizedFace for it) when given,
  // else from its face, opened now.
  static std::expected<std::shared_ptr<const Font>, std::string> Open(const std::shared_ptr<FontLibrary>& library,
                                                                      const FontRequest& request, int dpi,
                                                                      const FaceMatch& match,
                                                                      const SizedFace* cached = nullptr);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontRequest& Request() const { return request_; }
  int Dpi() const { return dpi_; }
  int PixelSize() const { return pixel_size_; }
  // The family that fontconfig chose for the FontRequest's face name.
  const std::string& Family() const { return source_.family; }
  // The face it was opened from.
  const FaceMatch& Source() const { return source_; }

  int Height() const { return metrics_.ascent + metrics_.descent; }  // whole pixels, each part rounded up
  int Ascent() const { return metrics_.ascent; }
  int Descent() const { return metrics_.descent; }
  int TextWidth(std::string_view text) const;  // the sum of the advances
  // The width of one character in whole pixels, from the hinted glyph loaded
  // without rendering it: what GlyphFor(byte).advance gives.
  int Advance(unsigned char byte) const;
  // The average character width that dialog units are based on: half the
  // width of the 52 letters A-Z and a-z over 26, rounded. 0 for a font whose
  // letters have no width, which cannot be measured.
  int AverageCharWidth() const;

  const Glyph& GlyphFor(unsigned char byte) const;
  Stroke Underline() const { return metrics_.underline; }
  Stroke Strikeout() const { return metrics_.strikeout; }

  // What the font cache keeps of the face at this size: the metrics, every
  // advance (measured now where not yet known) and the glyphs drawn so far.
  SizedFace Measured() const;
  // Whether the face has been opened through FreeType.
  bool FaceOpened() const { return face_ != nullptr; }
  // How many glyphs the face has rendered so far.
  int Renders() const { return renders_; }

 private:
  Font(std::shared_ptr<FontLibrary> library, FontRequest request, int dpi, FaceMatch source);
  // The face, opened on first use; null when it cannot be.
  RasterFace* Face() const;

  std::shared_ptr<FontLibrary> library_;  // outlives the face
  mutable std::unique_ptr<RasterFace> face_;
  mutable bool face_failed_ = false;
  mutable int renders_ = 0;
  FontRequest request_;
  int dpi_;
  int pixel_size_;
  FaceMatch source_;
  FaceMetrics metrics_;
  mutable std::array<std::optional<Glyph>, 256> glyphs_;
  mutable std::array<std::optional<int>, 256> advances_;  // measured without rendering
  mutable std::optional<int> average_width_;
};

}  // namespace runtime
