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

struct FT_FaceRec_;

namespace runtime {

class FontLibrary;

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

// One rendered character: its grayscale coverage and where it sits.
struct Glyph {
  int advance = 0;  // whole pixels
  int left = 0;     // from the pen position to the coverage's left column
  int top = 0;      // from the baseline up to the coverage's top row
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, row by row, 0 transparent .. 255 full
};

// A horizontal stroke (underline or strikeout) relative to the baseline.
struct Stroke {
  int offset = 0;     // rows from the baseline down to the stroke's top row (negative: above)
  int thickness = 1;
};

// Texts are Windows-1252; each byte is one character. Measuring loads a
// glyph's outline only; glyphs are rendered once, when first drawn, and both
// are kept for the font's life. Fonts are opened through the runtime's Fonts
// (paint/Fonts.h), which shares them.
class Font {
 public:
  // A size, DPI or weight out of range is an error before any face is looked up.
  static std::expected<void, std::string> CheckRequest(const FontRequest& request, int dpi);
  // Opens the face that fontconfig (or the font cache) found for the request.
  // `average_width`, when known (from the font cache), spares measuring it.
  static std::expected<std::shared_ptr<const Font>, std::string> Open(const std::shared_ptr<FontLibrary>& library,
                                                                      const FontRequest& request, int dpi,
                                                                      const FaceMatch& match,
                                                                      std::optional<int> average_width = {});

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

  int Height() const { return ascent_ + descent_; }  // whole pixels, each part rounded up
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int TextWidth(std::string_view text) const;  // the sum of the advances
  // The width of one character in whole pixels, from the hinted glyph loaded
  // without rendering it: what GlyphFor(byte).advance gives.
  int Advance(unsigned char byte) const;
  // The average character width that dialog units are based on: half the
  // width of the 52 letters A-Z and a-z over 26, rounded. 0 for a font whose
  // letters have no width, which cannot be measured.
  int AverageCharWidth() const;

  const Glyph& GlyphFor(unsigned char byte) const;
  Stroke Underline() const { return underline_; }
  Stroke Strikeout() const { return strikeout_; }

 private:
  Font(std::shared_ptr<FontLibrary> library, FT_FaceRec_* face, FontRequest request, int dpi, FaceMatch source);
  void ComputeMetrics();
  // Loads a character's hinted outline with the synthesised emboldening and
  // slant applied; false when the font has nothing for it.
  bool LoadSynthesised(unsigned char byte) const;

  std::shared_ptr<FontLibrary> library_;  // outlives the face
  FT_FaceRec_* face_;
  FontRequest request_;
  int dpi_;
  int pixel_size_;
  FaceMatch source_;
  int ascent_ = 0;
  int descent_ = 0;
  Stroke underline_;
  Stroke strikeout_;
  mutable std::array<std::optional<Glyph>, 256> glyphs_;
  mutable std::array<std::optional<int>, 256> advances_;  // measured without rendering
  mutable std::optional<int> average_width_;
};

}  // namespace runtime
