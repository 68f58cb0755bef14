// The FreeType module: faces opened at a pixel size, their metrics, hinted advances and rendered characters.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "runtime/loadable/ModuleEntry.h"
#include "runtime/paint/FaceRasterizer.h"


namespace runtime {
namespace {

constexpr int kSubpixels = 64;  // FreeType's 26.6 fixed point

// value * pixels / units, rounded up (value >= 0).
int ScaleUp(long value, int pixels, int units) {
  if (value <= 0) return 0;
  return static_cast<int>((value * pixels + units - 1) / units);
}
int ScaleNearest(long value, int pixels, int units) {
  return static_cast<int>(std::lround(static_cast<double>(value) * pixels / units));
}
int CeilSubpixels(long value) { return static_cast<int>((value + kSubpixels - 1) / kSubpixels); }
int RoundSubpixels(long value) { return static_cast<int>((value + kSubpixels / 2) / kSubpixels); }

FaceMetrics MetricsOf(FT_Face face, int pixel_size) {
  FaceMetrics metrics;
  if (!FT_IS_SCALABLE(face)) {
    metrics.ascent = CeilSubpixels(face->size->metrics.ascender);
    metrics.descent = CeilSubpixels(-face->size->metrics.descender);
    metrics.underline = {1, 1};
    metrics.strikeout = {-metrics.ascent / 3, 1};
    return metrics;
  }
  // The OS/2 table's Windows ascent and descent bound every glyph; fonts
  // without one give the horizontal header's.
  const int units = face->units_per_EM;
  long ascender = face->ascender;
  long descender = -face->descender;
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascender = os2->usWinAscent;
    descender = os2->usWinDescent;
  }
  metrics.ascent = ScaleUp(ascender, pixel_size, units);
  metrics.descent = ScaleUp(descender, pixel_size, units);

  const int thickness = std::max(1, ScaleNearest(face->underline_thickness, pixel_size, units));
  // The underline position is the stroke's centre, negative below the baseline.
  metrics.underline = {std::max(1, ScaleNearest(-face->underline_position, pixel_size, units) - thickness / 2),
                       thickness};
  if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    const int size = std::max(1, ScaleNearest(os2->yStrikeoutSize, pixel_size, units));
    // yStrikeoutPosition is the top of the stroke above the baseline.
    metrics.strikeout = {-ScaleNearest(os2->yStrikeoutPosition, pixel_size, units), size};
  } else {
    metrics.strikeout = {-std::max(1, metrics.ascent / 3), thickness};
  }
  return metrics;
}

class FreeTypeFace final : public RasterFace {
 public:
  FreeTypeFace(FT_Face face, const FaceMatch& match, int pixel_size)
      : face_(face), embolden_(match.embolden), oblique_(match.oblique), metrics_(MetricsOf(face, pixel_size)) {}
  ~FreeTypeFace() override { FT_Done_Face(face_); }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  FaceMetrics Metrics() const override { return metrics_; }
  int Advance(char32_t code) override { return Load(code) ? RoundSubpixels(face_->glyph->advance.x) : 0; }
  Glyph Render(char32_t code) override;

 private:
  // Loads a character's hinted outline with the synthesised emboldening and
  // slant applied; false when the face has nothing for it.
  bool Load(char32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT) != 0) return false;
    if (oblique_) FT_GlyphSlot_Oblique(face_->glyph);
    if (embolden_) FT_GlyphSlot_Embolden(face_->glyph);
    return true;
  }

  FT_Face face_;
  bool embolden_;
  bool oblique_;
  FaceMetrics metrics_;
};

// The advance of the loaded slot rounded to whole pixels; rendering does not change it.
Glyph FreeTypeFace::Render(char32_t code) {
  Glyph glyph;
  if (!Load(code)) return glyph;
  FT_GlyphSlot loaded = face_->glyph;
  glyph.advance = RoundSubpixels(loaded->advance.x);
  if (FT_Render_Glyph(loaded, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = loaded->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return glyph;
  glyph.left = loaded->bitmap_left;
  glyph.top = loaded->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
  // FreeType renders outlines top-down; the pitch may pad each row.
  const std::size_t pitch = static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
  for (int row = 0; row < glyph.height; ++row) {
    const unsigned char* source = bitmap.buffer + static_cast<std::size_t>(row) * pitch;
    std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
  }
  return glyph;
}

class FreeTypeRasterizer final : public FaceRasterizer {
 public:
  FreeTypeRasterizer() = default;
  // Every face is gone by now (see FaceRasterizer::Open).
  ~FreeTypeRasterizer() override {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
  FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

  std::expected<std::unique_ptr<RasterFace>, std::string> Open(const FaceMatch& match, int pixel_size) override;
  std::vector<std::string> LibraryFiles() override;

 private:
  FT_Library library_ = nullptr;
};

std::expected<std::unique_ptr<RasterFace>, std::string> FreeTypeRasterizer::Open(const FaceMatch& match,
                                                                                 int pixel_size) {
  if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return std::unexpected("cannot start FreeType");
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library_, match.file.c_str(), match.index, &face) != 0) {
    return std::unexpected("cannot open the font file " + match.file);
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
    FT_Done_Face(face);
    return std::unexpected("the font " + match.file + " has no size of " + std::to_string(pixel_size) + " pixels");
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return std::make_unique<FreeTypeFace>(face, match, pixel_size);
}

// Both by the file the loader took them from.
std::vector<std::string> FreeTypeRasterizer::LibraryFiles() {
  std::vector<std::string> files;
  for (void* symbol : {reinterpret_cast<void*>(&FT_Init_FreeType), reinterpret_cast<void*>(&MetricsOf)}) {
    Dl_info info{};
    if (dladdr(symbol, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
      files.emplace_back(info.dli_fname);
    }
  }
  return files;
}

}  // namespace
}  // namespace runtime

// The module's entry: see FaceRasterizer.h.
QUINDLE_MODULE_ENTRY runtime::FaceRasterizer* quindle_open_face_rasterizer(const char* version, std::string& error) {
  if (!runtime::AcceptRuntimeVersion(runtime::kFaceRasterizerModuleFile, version, error)) return nullptr;
  return new runtime::FreeTypeRasterizer();
}
