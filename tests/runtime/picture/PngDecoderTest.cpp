// The PNG decoder: which data it accepts, and how every kind of PNG becomes
// 8-bit RGBA with the samples as stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>

#include "runtime/picture/PngDecoder.h"
#include "tests/runtime/picture/PngFixtures.h"

namespace runtime {
namespace {

using ::testing::HasSubstr;
using testing::EncodePng;
using testing::EncodeRgbaPng;
using testing::FirstDifference;
using testing::PngRecipe;

// These are the colour type codes of the PNG header.
constexpr int kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6;

// The text's characters are copied without a terminator.
std::vector<std::byte> Bytes(std::string_view text) {
  auto bytes = std::as_bytes(std::span(text));
  return {bytes.begin(), bytes.end()};
}

// A picture whose every pixel differs, with partial alpha below the colours
// (straight alpha must not be premultiplied on the way).
Bitmap Pattern(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The uint8_t casts wrap modulo 256: at (1, 2) the pixel is r 20, g 258 → 2, b 14, a 39.
      bitmap.At(x, y) = {static_cast<std::uint8_t>(x * 17 + 3), static_cast<std::uint8_t>(y * 29 + 200),
                         static_cast<std::uint8_t>(x * y * 7), static_cast<std::uint8_t>((x + y) * 13)};
    }
  }
  return bitmap;
}

void PutBigEndian32(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t value) {
  // Most significant byte first, as PNG stores integers: 0x01020304 becomes 01 02 03 04.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::byte>(value >> (24 - 8 * i));
}

// The file with its header claiming another size; the header's CRC is redone
// so that only the size is wrong.
std::vector<std::byte> WithHeaderSize(std::vector<std::byte> bytes, std::uint32_t width, std::uint32_t height) {
  // After the 8-byte signature, IHDR's length is at 8, its type at 12 and its 13 data bytes at 16
  // (width, then height), so its CRC is at 29 and covers the 17 bytes of type and data.
  constexpr std::size_t kHeaderType = 12, kHeaderData = 16, kHeaderCrc = 29;
  PutBigEndian32(bytes, kHeaderData, width);
  PutBigEndian32(bytes, kHeaderData + 4, height);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(&bytes[kHeaderType]), kHeaderCrc - kHeaderType);
  PutBigEndian32(bytes, kHeaderCrc, static_cast<std::uint32_t>(crc));
  return bytes;
}

TEST(PngDecoder, RefusesWhatIsNotAWholePng) {
  const std::vector<std::byte> valid = EncodeRgbaPng(Pattern(26, 16));
  ASSERT_GT(valid.size(), 100u);
  // A length on each side of the decoder's length check: 56 bytes is refused as too short, and 57
  // gets past that check and fails later.
  std::vector<std::byte> broken_57(valid.begin(), valid.begin() + 57);
  std::vector<std::byte> short_56(valid.begin(), valid.begin() + 56);
  std::vector<std::byte> truncated(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() / 2));
  std::vector<std::byte> wrong_signature = valid;
  // Byte 1 lies inside the 8-byte signature.
  wrong_signature[1] = std::byte{'Q'};
  std::vector<std::byte> bad_crc = valid;
  // Flipping one bit leaves every length intact, so only the CRC check can reject the file.
  bad_crc[40] ^= std::byte{0x01};  // inside the image data

  struct Case {
    const char* what;
    std::vector<std::byte> data;
    const char* reason;
  };
  // Each reason must be a substring of the error: "too short" comes from the length check,
  // "signature" from the signature check, and "refused" from anything found later.
  const Case cases[] = {
      {"nothing", {}, "too short"},
      {"56 bytes of a PNG", short_56, "too short"},
      {"57 bytes with the signature, broken after", broken_57, "refused"},
      {"wrong signature", wrong_signature, "signature"},
      {"truncated in its image data", truncated, "refused"},
      {"image data that fail their CRC", bad_crc, "refused"},
      {"not a PNG", Bytes(std::string(200, 'x')), "signature"},
      {"a signature and then text", Bytes("\x89PNG\r\n\x1A\n" + std::string(100, 'x')), "refused"},
  };
  for (const Case& c : cases) {
    auto result = DecodePng(c.data);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_THAT(result.error(), HasSubstr(c.reason)) << c.what;
  }
  auto accepted = DecodePng(valid);
  ASSERT_TRUE(accepted.has_value()) << accepted.error();
  // The valid file decodes to exactly Pattern, with its partial alpha left unpremultiplied.
  EXPECT_EQ(*accepted, Pattern(26, 16));
}

TEST(PngDecoder, EightBitRgbaComesOutUnchangedWhateverGammaTheFileDeclares) {
  const Bitmap pattern = Pattern(16, 16);
  PngRecipe linear{.width = 16, .height = 16};
  linear.rows.resize(16);
  for (int y = 0; y < 16; ++y) {
    // Rows are stored as r, g, b, a bytes for each pixel.
    for (Rgba p : pattern.Row(y)) linear.rows[y].insert(linear.rows[y].end(), {p.r, p.g, p.b, p.a});
  }
  // Without gAMA, with 1.0 and with 0.45455, the decoded pixels must equal the stored ones, so no
  // gamma correction is applied.
  for (std::optional<double> gamma : {std::optional<double>{}, std::optional(1.0), std::optional(0.45455)}) {
    linear.gamma = gamma;
    auto decoded = DecodePng(EncodePng(linear));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, pattern) << "gamma " << gamma.value_or(0);
  }
}

// Dividing by 257 maps 0 to 0 and 0xFFFF to 255. For example, 0x1234 = 4660 gives 18.13 → 18,
// 0x4000 gives 63.75 → 64, and 0x00FF gives 0.99 → 1.
std::uint8_t Scaled16(std::uint16_t sample) { return static_cast<std::uint8_t>(std::lround(sample / 257.0)); }

TEST(PngDecoder, ExpandsEveryKindOfPngToRgba) {
  // Samples chosen away from the halfway points of 16-to-8-bit rounding.
  constexpr std::uint16_t k16[] = {0x0000, 0x1234, 0xABCD, 0x00FF, 0xFFFF, 0x4000};
  auto rgb16_row = [&] {
    std::vector<std::uint8_t> row;
    // Six big-endian 16-bit samples make two RGB pixels.
    for (std::uint16_t s : k16) row.insert(row.end(), {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s)});
    return row;
  }();
  const Rgba rgb16_expected[] = {{Scaled16(k16[0]), Scaled16(k16[1]), Scaled16(k16[2]), 255},
                                 {Scaled16(k16[3]), Scaled16(k16[4]), Scaled16(k16[5]), 255}};

  PngRecipe interlaced{.width = 9, .height = 9, .interlaced = true};
  const Bitmap interlaced_pixels = Pattern(9, 9);
  for (int y = 0; y < 9; ++y) {
    std::vector<std::uint8_t>& row = interlaced.rows.emplace_back();
    for (Rgba p : interlaced_pixels.Row(y)) row.insert(row.end(), {p.r, p.g, p.b, p.a});
  }

  struct Case {
    const char* what;
    PngRecipe recipe;
    std::vector<Rgba> expected;  // row by row
  };
  const Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
  // 1-bit grey 0b101 gives white, black, white. A 4-bit 0x5 scales by 17 to 0x55. Palette indexes
  // 0 to 3 take alpha only for the first two entries, and the others get 255. A grey sample is
  // copied into r, g and b.
  std::vector<Case> cases = {
      {"gray, 1 bit",
       {.width = 3, .height = 2, .bit_depth = 1, .color_type = kGray, .rows = {{0b10100000}, {0b01000000}}},
       {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack}},
      {"gray, 4 bits",
       {.width = 2, .height = 1, .bit_depth = 4, .color_type = kGray, .rows = {{0x5F}}},
       {{0x55, 0x55, 0x55, 255}, kWhite}},
      {"palette of 2 bits with transparency for two entries",
       {.width = 4, .height = 1, .bit_depth = 2, .color_type = kPalette, .rows = {{0b00011011}},
        .palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}}, .palette_alpha = {0, 128}},
       {{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}, {100, 110, 120, 255}}},
      {"RGB, 16 bits", {.width = 2, .height = 1, .bit_depth = 16, .color_type = kRgb, .rows = {rgb16_row}},
       {rgb16_expected[0], rgb16_expected[1]}},
      {"RGB, 16 bits, gamma 1.0 declared",
       {.width = 2, .height = 1, .bit_depth = 16, .color_type = kRgb, .rows = {rgb16_row}, .gamma = 1.0},
       {rgb16_expected[0], rgb16_expected[1]}},
      {"gray with alpha, 8 bits",
       {.width = 2, .height = 1, .bit_depth = 8, .color_type = kGrayAlpha, .rows = {{200, 50, 7, 255}}},
       {{200, 200, 200, 50}, {7, 7, 7, 255}}},
      {"RGBA, 8 bits, interlaced", interlaced,
       {interlaced_pixels.Pixels().begin(), interlaced_pixels.Pixels().end()}},
  };
  for (const Case& c : cases) {
    auto decoded = DecodePng(EncodePng(c.recipe));
    ASSERT_TRUE(decoded.has_value()) << c.what << ": " << decoded.error();
    // The size is checked fatally first, so At below stays inside the picture.
    ASSERT_EQ(decoded->GetSize(), (Size{c.recipe.width, c.recipe.height})) << c.what;
    for (int y = 0; y < c.recipe.height; ++y) {
      for (int x = 0; x < c.recipe.width; ++x) {
        // expected holds the pixels row by row, so (x, y) is at y * width + x.
        Rgba want = c.expected[static_cast<std::size_t>(y * c.recipe.width + x)], got = decoded->At(x, y);
        // The unary + prints the uint8_t channels as numbers instead of characters.
        EXPECT_EQ(got, want) << c.what << " at " << x << "," << y << ": got " << +got.r << " " << +got.g << " "
                             << +got.b << " " << +got.a;
      }
    }
  }
}

// A 16-bit sample that differs for every pixel and channel, spread over the
// whole range so that a pixel taken from another row or column shows.
std::uint16_t Sample16(int x, int y, int channel) {
  // The cast wraps modulo 65536; for example, (0, 0, 0) gives 77 and (1, 0, 0) gives 4176.
  return static_cast<std::uint16_t>(x * 4099 + y * 11003 + channel * 20011 + 77);
}

TEST(PngDecoder, SixteenBitInterlacedPicturesComeOutRowForRow) {
  // Adam7 puts rows 0 and 8 in pass 1, row 4 in pass 3, rows 2 and 6 in
  // pass 5, the odd rows in pass 7: 11 x 10 has pixels in every pass.
  constexpr int kWidth = 11, kHeight = 10;
  struct Case {
    const char* what;
    int color_type;
    int channels;
  };
  const Case cases[] = {{"grey", kGray, 1}, {"grey with alpha", kGrayAlpha, 2}, {"RGB", kRgb, 3}, {"RGBA", kRgba, 4}};
  for (const Case& c : cases) {
    PngRecipe recipe{.width = kWidth, .height = kHeight, .bit_depth = 16, .color_type = c.color_type,
                     .interlaced = true};
    Bitmap expected(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      std::vector<std::uint8_t>& row = recipe.rows.emplace_back();
      for (int x = 0; x < kWidth; ++x) {
        // Types without an alpha channel keep alpha at 255.
        std::uint8_t scaled[4] = {0, 0, 0, 255};
        for (int channel = 0; channel < c.channels; ++channel) {
          const std::uint16_t sample = Sample16(x, y, channel);
          row.insert(row.end(), {static_cast<std::uint8_t>(sample >> 8), static_cast<std::uint8_t>(sample)});
          scaled[channel] = Scaled16(sample);
        }
        // 1 channel is grey, 2 is grey with alpha, 3 is RGB and 4 is RGBA: colour from 3 channels
        // up, alpha when the count is even.
        const bool color = c.channels >= 3, alpha = c.channels % 2 == 0;
        expected.At(x, y) = color ? Rgba{scaled[0], scaled[1], scaled[2], alpha ? scaled[3] : std::uint8_t{255}}
                                  : Rgba{scaled[0], scaled[0], scaled[0], alpha ? scaled[1] : std::uint8_t{255}};
      }
    }
    auto decoded = DecodePng(EncodePng(recipe));
    ASSERT_TRUE(decoded.has_value()) << c.what << ": " << decoded.error();
    // FirstDifference returns an empty string when the two bitmaps match.
    EXPECT_EQ(FirstDifference(*decoded, expected), "") << c.what;
  }
}

TEST(PngDecoder, RefusesAbsurdSizesBeforeDecoding) {
  PngRecipe widest{.width = kMaxPictureSide, .height = 1, .bit_depth = 1, .color_type = kGray};
  // Every bit is set, so the last pixel at the limit must come out white.
  widest.rows = {std::vector<std::uint8_t>(kMaxPictureSide / 8, 0xFF)};
  auto accepted = DecodePng(EncodePng(widest));
  ASSERT_TRUE(accepted.has_value()) << accepted.error();
  EXPECT_EQ(accepted->At(kMaxPictureSide - 1, 0), (Rgba{255, 255, 255, 255}));

  PngRecipe too_wide = widest;
  too_wide.width = kMaxPictureSide + 1;
  // One pixel over the side limit must be refused as too large.
  too_wide.rows = {std::vector<std::uint8_t>(kMaxPictureSide / 8 + 1, 0xFF)};
  auto refused = DecodePng(EncodePng(too_wide));
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error(), HasSubstr("too large"));

  // Within the side limit, beyond the pixel count; the header alone decides.
  const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(kMaxPicturePixels))) + 1;
  PngRecipe tiny{.width = 1, .height = 1, .bit_depth = 1, .color_type = kGray, .rows = {{0}}};
  // Only the header claims the size, while the data still hold one pixel, so a "too large" refusal
  // shows that the size is checked before any data are decoded.
  auto huge = DecodePng(WithHeaderSize(EncodePng(tiny), side, side));
  ASSERT_FALSE(huge.has_value());
  EXPECT_THAT(huge.error(), HasSubstr("too large"));
}

}  // namespace
}  // namespace runtime
