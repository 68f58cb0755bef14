// The decoder against libpng's simplified API, which it replaced: every kind
// of picture decodes to the same pixels, and a 16-bit interlaced one to what
// the reference makes of the same picture stored without interlace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/picture/PngDecoder.h"
#include "tests/runtime/picture/PngFixtures.h"
#include "tests/runtime/picture/SimplifiedPngReference.h"

namespace runtime {
namespace {

using testing::PngRecipe;

constexpr int kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6;
// Odd sizes, so that packed rows end inside a byte and every Adam7 pass has pixels.
constexpr int kWidth = 13, kHeight = 11;

int Channels(int color_type) {
  switch (color_type) {
    case kRgb: return 3;
    case kGrayAlpha: return 2;
    case kRgba: return 4;
    default: return 1;
  }
}

// A fixed stream of samples (a linear congruential generator), the same every run.
class Samples {
 public:
  std::uint16_t Next(int bit_depth, int limit) {
    state_ = state_ * 1103515245u + 12345u;
    const std::uint32_t value = (state_ >> 8) & ((1u << bit_depth) - 1);
    return static_cast<std::uint16_t>(limit > 0 ? value % static_cast<std::uint32_t>(limit) : value);
  }

 private:
  std::uint32_t state_ = 2024;
};

// A picture of random samples; with `transparency`, a tRNS chunk that some
// pixels match (a grey or RGB colour; for a palette, alpha for most entries).
PngRecipe RandomPicture(int color_type, int bit_depth, bool transparency) {
  PngRecipe recipe{.width = kWidth, .height = kHeight, .bit_depth = bit_depth, .color_type = color_type};
  const int channels = Channels(color_type);
  const int palette_size = color_type == kPalette ? (bit_depth == 8 ? 200 : 1 << bit_depth) : 0;
  Samples samples;
  std::vector<std::vector<std::uint16_t>> values(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int i = 0; i < kWidth * channels; ++i) values[y].push_back(samples.Next(bit_depth, palette_size));
  }
  for (int i = 0; i < palette_size; ++i) {
    recipe.palette.push_back({static_cast<std::uint8_t>(samples.Next(8, 0)), static_cast<std::uint8_t>(samples.Next(8, 0)),
                              static_cast<std::uint8_t>(samples.Next(8, 0))});
    if (transparency && i + 1 < palette_size) recipe.palette_alpha.push_back(static_cast<std::uint8_t>(samples.Next(8, 0)));
  }
  if (transparency && palette_size == 0) {
    // Pixel (1, 1) is the transparent colour, and so are a few copies of it.
    const auto pixel = [&](int x, int y) { return values[y].begin() + x * channels; };
    for (auto [x, y] : {std::pair{4, 2}, {kWidth - 1, kHeight - 1}, {0, 7}}) std::copy_n(pixel(1, 1), channels, pixel(x, y));
    const std::vector<std::uint16_t> c(pixel(1, 1), pixel(1, 1) + channels);
    recipe.transparent_color = channels == 1 ? testing::PngTransparentColor{.gray = c[0]}
                                             : testing::PngTransparentColor{.red = c[0], .green = c[1], .blue = c[2]};
  }
  // Rows as the file stores them: samples below 8 bits packed from the high
  // bit, 16-bit ones big-endian.
  for (const std::vector<std::uint16_t>& row_values : values) {
    std::vector<std::uint8_t>& row = recipe.rows.emplace_back();
    int bits = 0;
    for (std::uint16_t value : row_values) {
      if (bit_depth == 16) {
        row.insert(row.end(), {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
      } else {
        if (bits % 8 == 0) row.push_back(0);
        row.back() |= static_cast<std::uint8_t>(value << (8 - bit_depth - bits % 8));
        bits += bit_depth;
      }
    }
  }
  return recipe;
}

TEST(PngDecoderReference, EveryKindOfPictureDecodesAsTheSimplifiedApiDecodesIt) {
  struct Kind {
    int color_type;
    std::vector<int> bit_depths;
    bool can_have_transparency;
  };
  const Kind kinds[] = {{kGray, {1, 2, 4, 8, 16}, true},
                        {kRgb, {8, 16}, true},
                        {kPalette, {1, 2, 4, 8}, true},
                        {kGrayAlpha, {8, 16}, false},
                        {kRgba, {8, 16}, false}};
  for (const Kind& kind : kinds) {
    for (int bit_depth : kind.bit_depths) {
      for (bool transparency : {false, true}) {
        if (transparency && !kind.can_have_transparency) continue;
        for (bool interlaced : {false, true}) {
          const std::string what = "colour type " + std::to_string(kind.color_type) + ", " +
                                   std::to_string(bit_depth) + " bits" + (transparency ? ", tRNS" : "") +
                                   (interlaced ? ", interlaced" : "");
          PngRecipe recipe = RandomPicture(kind.color_type, bit_depth, transparency);
          // The reference mixes up the rows of a 16-bit interlaced picture,
          // so it decodes the same picture stored without interlace.
          const std::optional<Bitmap> reference =
              testing::DecodeWithSimplifiedApi(testing::EncodePng(recipe));
          recipe.interlaced = interlaced;
          const auto decoded = DecodePng(testing::EncodePng(recipe));
          ASSERT_TRUE(reference.has_value()) << what;
          ASSERT_TRUE(decoded.has_value()) << what << ": " << decoded.error();
          EXPECT_EQ(testing::FirstDifference(*decoded, *reference), "") << what;
          if (bit_depth == 16 || !interlaced) continue;
          const std::optional<Bitmap> interlaced_reference =
              testing::DecodeWithSimplifiedApi(testing::EncodePng(recipe));
          ASSERT_TRUE(interlaced_reference.has_value()) << what;
          EXPECT_EQ(testing::FirstDifference(*decoded, *interlaced_reference), "") << what << ", same file";
        }
      }
    }
  }
}

}  // namespace
}  // namespace runtime
