// Writing test PNGs. libpng's error handler must not return; a test fixture
// that libpng refuses is a broken test, so it aborts rather than longjmp.
#include "tests/runtime/picture/PngFixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace runtime::testing {
namespace {

// libpng's error callback for EncodePng: it prints libpng's own message to standard error, then
// ends the process, so a failing test run shows which fixture libpng rejected.
[[noreturn]] void AbortOnPngError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng refused a test fixture: %s\n", message);
  std::abort();
}

// Warnings are dropped, so a fixture that libpng accepts with a warning still encodes without
// output.
void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's write callback. The io pointer is the vector that EncodePng registered, and each block
// libpng emits is appended in order, so after the write the vector holds the whole file.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Nothing is buffered outside the vector, so a flush has nothing to do.
void Flush(png_structp) {}

}  // namespace

// Sets the header and optional chunks on the info struct, points libpng at the recipe's rows, and
// writes everything in one png_write_png call. Rows are written as given, so each row must already
// hold width samples packed at bit_depth for color_type.
std::vector<std::byte> EncodePng(const PngRecipe& recipe) {
  std::vector<std::byte> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnPngError, IgnoreWarning);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height),
               recipe.bit_depth, recipe.color_type,
               recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Each palette entry is copied into libpng's png_color layout, in order, so palette index i is
  // recipe.palette[i].
  if (!recipe.palette.empty()) {
    std::vector<png_color> colors;
    for (PngPaletteEntry entry : recipe.palette) colors.push_back({entry.r, entry.g, entry.b});
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  }
  // The palette form of tRNS gives one alpha per palette index, starting at index 0.
  if (!recipe.palette_alpha.empty()) {
    png_set_tRNS(png, info, recipe.palette_alpha.data(), static_cast<int>(recipe.palette_alpha.size()), nullptr);
  }
  if (recipe.transparent_color) {
    const PngTransparentColor& c = *recipe.transparent_color;
    // The braces follow png_color_16's field order: index, red, green, blue, gray. index is 0
    // because this form of tRNS names a colour, not a palette entry.
    png_color_16 color{0, c.red, c.green, c.blue, c.gray};
    png_set_tRNS(png, info, nullptr, 0, &color);
  }
  if (recipe.gamma) png_set_gAMA(png, info, *recipe.gamma);
  // libpng reads height rows through these pointers during png_write_png, so the recipe must
  // supply at least that many rows, and the local vector keeps the pointers alive until then.
  std::vector<png_bytep> rows;
  for (const std::vector<std::uint8_t>& row : recipe.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_set_rows(png, info, rows.data());
  // PNG_TRANSFORM_IDENTITY writes the samples unchanged. When Adam7 is chosen, png_write_png makes
  // the interlace passes itself from the full rows.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The recipe keeps its default bit depth 8 and colour type 6 (RGBA), so each row holds 4 bytes per
// pixel in r, g, b, a order; a 3-pixel row becomes 12 bytes.
std::vector<std::byte> EncodeRgbaPng(const Bitmap& bitmap) {
  PngRecipe recipe{.width = bitmap.Width(), .height = bitmap.Height()};
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::vector<std::uint8_t>& row = recipe.rows.emplace_back();
    for (Rgba pixel : bitmap.Row(y)) row.insert(row.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
  }
  return EncodePng(recipe);
}

namespace {

std::string Describe(Rgba pixel) {
  return std::to_string(pixel.r) + " " + std::to_string(pixel.g) + " " + std::to_string(pixel.b) + " " +
         std::to_string(pixel.a);
}

}  // namespace

// Sizes are compared first, so the pixel loop never reads past the smaller bitmap. The scan runs
// row by row, so the reported pixel is the first in reading order, e.g. "at 25,0: 255 128 0 255,
// want 16 32 48 64".
std::string FirstDifference(const Bitmap& got, const Bitmap& want) {
  if (got.GetSize() != want.GetSize()) {
    return "size " + std::to_string(got.Width()) + " x " + std::to_string(got.Height()) + ", want " +
           std::to_string(want.Width()) + " x " + std::to_string(want.Height());
  }
  for (int y = 0; y < got.Height(); ++y) {
    for (int x = 0; x < got.Width(); ++x) {
      if (got.At(x, y) != want.At(x, y)) {
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Describe(got.At(x, y)) + ", want " +
               Describe(want.At(x, y));
      }
    }
  }
  return {};
}

}  // namespace runtime::testing
