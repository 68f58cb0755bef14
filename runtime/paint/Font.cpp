// A font opened by face name at a point size and DPI: metrics and glyphs of 8-bit text, from the font cache or FreeType.
#include "runtime/paint/Font.h"

#include "runtime/paint/Dpi.h"
#include "runtime/paint/FaceRasterizer.h"
#include "runtime/paint/FontLibrary.h"
#include "runtime/paint/Windows1252.h"

namespace runtime {
namespace {

constexpr int kPointsPerInch = 72;
constexpr int kMaxPoints = 1000;
constexpr int kMinWeight = 1;
constexpr int kMaxWeight = 1000;

}  // namespace

// Adding half of 72 before the integer division rounds to the nearest pixel: 10 points at 96 DPI
// gives (960 + 36) / 72 = 13 (13.33), and 11 points gives (1056 + 36) / 72 = 15 (14.67).
int PointsToPixels(int points, int dpi) {
  return (points * dpi + kPointsPerInch / 2) / kPointsPerInch;
}

// Size, DPI and weight are checked in that order, and only the first bound broken is reported.
std::expected<void, std::string> Font::CheckRequest(const FontRequest& request, int dpi) {
  if (request.points <= 0 || request.points > kMaxPoints) {
    return std::unexpected("font size out of range: " + std::to_string(request.points) + " points");
  }
  if (dpi <= 0 || dpi > kMaxDpi) return std::unexpected("DPI out of range: " + std::to_string(dpi));
  if (request.weight < kMinWeight || request.weight > kMaxWeight) {
    return std::unexpected("font weight out of range: " + std::to_string(request.weight));
  }
  return {};
}

// With `cached`, every advance and kept glyph fills the lazy slots and face_ stays null until
// Face() needs it; without it, a face that will not open fails the whole call.
std::expected<std::shared_ptr<const Font>, std::string> Font::Open(const std::shared_ptr<FontLibrary>& library,
                                                                  const FontRequest& request, int dpi,
                                                                  const FaceMatch& match, const SizedFace* cached) {
  if (auto valid = CheckRequest(request, dpi); !valid) return std::unexpected(valid.error());
  // Plain new, as the constructor is private.
  auto font = std::shared_ptr<Font>(new Font(library, request, dpi, match));
  if (cached != nullptr) {
    font->metrics_ = cached->metrics;
    font->average_width_ = cached->average_width;
    for (std::size_t byte = 0; byte < cached->advances.size(); ++byte) font->advances_[byte] = cached->advances[byte];
    for (const auto& [byte, glyph] : cached->glyphs) font->glyphs_[byte] = glyph;
  } else {
    auto face = library->OpenFace(match, font->pixel_size_);
    if (!face) return std::unexpected(face.error());
    font->face_ = std::move(*face);
    font->metrics_ = font->face_->Metrics();
  }
  return std::shared_ptr<const Font>(std::move(font));
}

Font::Font(std::shared_ptr<FontLibrary> library, FontRequest request, int dpi, FaceMatch source)
    : library_(std::move(library)),
      request_(std::move(request)),
      dpi_(dpi),
      pixel_size_(PointsToPixels(request_.points, dpi)),
      source_(std::move(source)) {}

Font::~Font() = default;

// face_failed_ makes a failed open final, so later calls return null without asking the library
// again.
RasterFace* Font::Face() const {
  if (!face_ && !face_failed_) {
    auto face = library_->OpenFace(source_, pixel_size_);
    face_failed_ = !face;
    if (face) face_ = std::move(*face);
  }
  return face_.get();
}

int Font::TextWidth(std::string_view text) const {
  int width = 0;
  for (char c : text) width += Advance(static_cast<unsigned char>(c));
  return width;
}

int Font::AverageCharWidth() const {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Rounds the sum over 52 to the nearest pixel and is worked out once: a sum of 364 gives (14 +
  // 1) / 2 = 7.
  if (!average_width_) average_width_ = (TextWidth(kLetters) / 26 + 1) / 2;
  return *average_width_;
}

// A memoised advance comes first, then a rendered glyph's, then the face's; with no face the 0 is
// memoised too.
int Font::Advance(unsigned char byte) const {
  std::optional<int>& slot = advances_[byte];
  if (slot) return *slot;
  if (glyphs_[byte]) return *(slot = glyphs_[byte]->advance);
  RasterFace* face = Face();
  slot = face != nullptr ? face->Advance(Windows1252ToUnicode(byte)) : 0;
  return *slot;
}

const Glyph& Font::GlyphFor(unsigned char byte) const {
  std::optional<Glyph>& slot = glyphs_[byte];
  if (slot) return *slot;
  // Without a face the character draws nothing, but still takes its room.
  RasterFace* face = Face();
  if (face != nullptr) {
    slot = face->Render(Windows1252ToUnicode(byte));
    ++renders_;
  } else {
    // Takes the advance from the cache or, failing that, 0, and leaves the coverage empty.
    const int advance = Advance(byte);
    slot.emplace().advance = advance;
  }
  return *slot;
}

SizedFace Font::Measured() const {
  SizedFace measured;
  measured.metrics = metrics_;
  measured.average_width = AverageCharWidth();
  // Any advance not yet known may open the face here.
  for (int byte = 0; byte < 256; ++byte) measured.advances[byte] = Advance(static_cast<unsigned char>(byte));
  // A glyph that did not come from the face (which could not be opened) is not one to keep.
  for (int byte = 0; byte < 256; ++byte) {
    if (glyphs_[byte] && (face_ || !face_failed_) && glyphs_[byte]->advance == measured.advances[byte]) {
      measured.glyphs.emplace(static_cast<unsigned char>(byte), *glyphs_[byte]);
    }
  }
  return measured;
}

}  // namespace runtime
