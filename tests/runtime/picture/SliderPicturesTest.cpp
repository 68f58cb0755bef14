// The four committed slider pictures: drawn by the tool as they are now, and
// of the promised shape and colours, checked from their decoded pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/module/ModuleList.h"
#include "runtime/picture/PictureLoader.h"
#include "runtime/paint/Resample.h"
#include "runtime/picture/PngDecoder.h"
#include "tools/SliderPictures.h"

namespace runtime {
namespace {

using tools::SliderLook;
using tools::SliderPosition;

// The path is built under the source tree's resources/pictures directory. A missing or empty file
// is recorded as a failure and gives an empty vector, so the test carries on.
std::vector<std::byte> ReadCommitted(std::string_view file_name) {
  std::filesystem::path path = std::filesystem::path(QUINDLE_SOURCE_DIR) / "resources" / "pictures" / file_name;
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chars{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(chars.empty()) << path;
  auto bytes = std::as_bytes(std::span(chars));
  return {bytes.begin(), bytes.end()};
}

// A decode failure is recorded together with the decoder's error text, and a default Bitmap is
// returned, so later comparisons fail instead of dereferencing nothing.
Bitmap DecodeCommitted(std::string_view file_name) {
  auto bitmap = DecodePng(ReadCommitted(file_name));
  EXPECT_TRUE(bitmap.has_value()) << file_name << ": " << bitmap.error();
  return bitmap.value_or(Bitmap());
}

// Every committed file at every factor must equal what the tool draws now; the failure message
// names the command that redraws them.
TEST(SliderPictures, CommittedFilesHoldWhatTheToolDraws) {
  for (const tools::SliderPictureFile& file : tools::kSliderPictureFiles) {
    for (int factor : tools::kSliderPictureFactors) {
      const std::string name = tools::SliderFileName(file.file_name, factor);
      EXPECT_EQ(DecodeCommitted(name), tools::DrawSliderPicture(file.position, file.look, factor))
          << name << ": run make_slider_pictures resources/pictures";
    }
  }
}

// The 2x picture reduced by two with a box filter is the 1x picture, but for
// the 1x picture's hand-set fuller lower ends and the rounding of its edges.
TEST(SliderPictures, TheTwiceAsLargeVersionsAreTheSamePictures) {
  for (const tools::SliderPictureFile& file : tools::kSliderPictureFiles) {
    const Bitmap one = DecodeCommitted(file.file_name);
    const Bitmap two = DecodeCommitted(tools::SliderFileName(file.file_name, 2));
    // The 2x file must be 52 by 32, twice the 1x size of 26 by 16, before it is reduced to the 1x
    // size.
    ASSERT_EQ(two.GetSize(), (Size{52, 32})) << file.file_name;
    auto reduced = Resample(two, one.GetSize());
    ASSERT_TRUE(reduced);
    int differing = 0;
    for (int y = 0; y < one.Height(); ++y) {
      for (int x = 0; x < one.Width(); ++x) {
        const Rgba a = one.At(x, y), b = reduced->At(x, y);
        // A pixel differs when alpha is more than 48 apart, or when both are opaque and the red
        // plus blue distance exceeds 96; green is not compared. E.g. alphas 241 and 190 are 51
        // apart and count.
        if (std::abs(a.a - b.a) > 48 || (a.a == 255 && b.a == 255 && std::abs(a.r - b.r) + std::abs(a.b - b.b) > 96)) {
          ++differing;
        }
      }
    }
    // Two end pixels are drawn solid at 1x only; a few of the rim's pixels fall either side of the threshold.
    EXPECT_LE(differing, 8) << file.file_name;
  }
}

// What the program's switch shows at each scale: the version drawn for it,
// else the next larger one reduced, else the largest enlarged; and a program
// that has the 1x pictures only gets them enlarged.
TEST(SliderPictures, EachScaleShowsItsOwnVersionOrTheNearestLargerResampled) {
  const Bitmap one = DecodeCommitted("slider-on.png");
  const Bitmap two = DecodeCommitted("slider-on@2x.png");
  std::vector<std::byte> one_bytes = ReadCommitted("slider-on.png");
  std::vector<std::byte> two_bytes = ReadCommitted("slider-on@2x.png");
  // Resource names are the file names in upper case with the dot written as an underscore; the 2x
  // one carries @2X.
  const std::vector<Resource> both_resources{{"IMAGE", "SLIDER-ON_PNG", kLanguageEnglishUs, one_bytes},
                                             {"IMAGE", "SLIDER-ON@2X_PNG", kLanguageEnglishUs, two_bytes}};
  // only_one holds just the 1x resource, for the case where no 2x version exists.
  const std::vector<Resource> one_resource{both_resources.front()};
  ModuleList both;
  both.Add({"program", both_resources});
  ModuleList only_one;
  only_one.Add({"program", one_resource});
  // Each case gives the modules, the scale, the source picture and the size the shown picture must
  // have; the expected pixels are that source resampled to that size. At 1.25 the 1x size 26 by 16
  // becomes 32.5 by 20, and the width rounds to 33.
  const struct {
    const char* what;
    const ModuleList& modules;
    DeviceScale scale;
    const Bitmap& from;
    Size size;
  } cases[] = {
      {"1: the 1x picture", both, DeviceScale::Whole(1), one, {26, 16}},
      {"2: the 2x picture as it is", both, DeviceScale::Whole(2), two, {52, 32}},
      {"1.5: the 2x picture reduced", both, DeviceScale{180}, two, {39, 24}},
      {"1.25: the 2x picture reduced, sides rounded", both, DeviceScale{150}, two, {33, 20}},
      {"3: the 2x picture enlarged", both, DeviceScale::Whole(3), two, {78, 48}},
      {"2 with 1x only: the 1x picture enlarged", only_one, DeviceScale::Whole(2), one, {52, 32}},
  };
  for (const auto& each : cases) {
    // The name starts with "~" and uses mixed case; it must find the SLIDER-ON resources, and
    // LoadPictureAt chooses which version to use.
    auto shown = LoadPictureAt("~Slider-On.png", each.modules, each.scale);
    ASSERT_TRUE(shown) << each.what;
    EXPECT_EQ(shown->GetSize(), each.size) << each.what;
    auto expected = Resample(each.from, each.size);
    ASSERT_TRUE(expected) << each.what;
    EXPECT_EQ(*shown, *expected) << each.what;
  }
  // At a whole scale of 2 the 2x picture is returned unchanged, not passed through Resample.
  EXPECT_EQ(*LoadPictureAt("~Slider-On.png", both, DeviceScale::Whole(2)), two) << "shown pixel for pixel";
}

TEST(SliderPictures, ProgramNamesResolveToThePictures) {
  std::vector<std::vector<std::byte>> bytes;
  std::vector<Resource> resources;
  for (const tools::SliderPictureFile& file : tools::kSliderPictureFiles) bytes.push_back(ReadCommitted(file.file_name));
  const char* names[] = {"SLIDER-OFF_PNG", "SLIDER-ON_PNG", "SLIDER-OFF-DISABLED_PNG", "SLIDER-ON-DISABLED_PNG"};
  // names is paired with the files by index, so its order must follow kSliderPictureFiles.
  for (std::size_t i = 0; i < bytes.size(); ++i) resources.push_back({"IMAGE", names[i], kLanguageEnglishUs, bytes[i]});
  ModuleList modules;
  modules.Add({"program", resources});
  auto off = LoadPicture("~Slider-Off.png", modules);
  auto on = LoadPicture("~Slider-On.png", modules);
  ASSERT_TRUE(off && on);
  EXPECT_EQ(*off, DecodeCommitted("slider-off.png"));
  EXPECT_EQ(*on, DecodeCommitted("slider-on.png"));
}

// The alpha of every pixel, row by row.
std::vector<std::uint8_t> AlphaMask(const Bitmap& bitmap) {
  std::vector<std::uint8_t> mask;
  for (Rgba pixel : bitmap.Pixels()) mask.push_back(pixel.a);
  return mask;
}

// Flips left to right: column x takes the source's column width-1-x, so for width 26 column 0
// takes column 25.
Bitmap Mirrored(const Bitmap& bitmap) {
  Bitmap mirrored(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) mirrored.At(x, y) = bitmap.At(bitmap.Width() - 1 - x, y);
  }
  return mirrored;
}

// Only colour is compared; alpha is ignored.
bool SameColor(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Each channel of `c` lies between the track's and white's.
bool BetweenTrackAndWhite(Rgba c, Rgba track) { return c.r >= track.r && c.g >= track.g && c.b >= track.b; }

TEST(SliderPictures, CapsuleOutlineIsTheSameInAllFour) {
  const Bitmap reference = DecodeCommitted("slider-off.png");
  ASSERT_EQ(reference.GetSize(), (Size{26, 16}));
  int transparent = 0, partial = 0, opaque = 0;
  for (std::uint8_t alpha : AlphaMask(reference)) {
    (alpha == 0 ? transparent : alpha == 255 ? opaque : partial) += 1;
  }
  // 24 + 86 + 306 = 416 = 26 × 16, so every pixel falls into one count; the 24 transparent ones
  // are four corners of 3 + 2 + 1.
  EXPECT_EQ(transparent, 24);
  EXPECT_EQ(partial, 86);
  EXPECT_EQ(opaque, 306);

  // Each corner: 3 transparent pixels in the outermost row, 2 in the next, 1 in the third.
  for (int corner_x : {0, 25}) {
    for (int corner_y : {0, 15}) {
      int step_x = corner_x == 0 ? 1 : -1, step_y = corner_y == 0 ? 1 : -1;
      for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
          std::uint8_t alpha = reference.At(corner_x + step_x * column, corner_y + step_y * row).a;
          // column < 3 - row makes columns 0 to 2 transparent in row 0, columns 0 and 1 in row 1,
          // column 0 in row 2, and none in row 3.
          EXPECT_EQ(alpha == 0, column < 3 - row) << "corner " << corner_x << "," << corner_y << " row " << row
                                                  << " column " << column;
        }
      }
    }
  }
  // The straight top and bottom edges from x 8 to 17 are partly covered at alpha 241, and the
  // middle rows at each round end at 223.
  for (int x = 8; x <= 17; ++x) {
    EXPECT_EQ(reference.At(x, 0).a, 241) << x;
    EXPECT_EQ(reference.At(x, 15).a, 241) << x;
  }
  for (int x : {0, 25}) {
    for (int y : {7, 8}) EXPECT_EQ(reference.At(x, y).a, 223) << x << "," << y;
  }

  for (const tools::SliderPictureFile& file : tools::kSliderPictureFiles) {
    Bitmap picture = DecodeCommitted(file.file_name);
    EXPECT_EQ(AlphaMask(picture), AlphaMask(reference)) << file.file_name;
    // The mask must match in all four pictures and also when mirrored, so the outline is symmetric
    // left to right.
    EXPECT_EQ(AlphaMask(Mirrored(picture)), AlphaMask(reference)) << file.file_name;
  }
}

TEST(SliderPictures, TrackAndKnobColours) {
  struct Case {
    std::string_view file;
    Rgba track;
    int knob_left, knob_right;
  };
  const Case cases[] = {{"slider-off.png", {0x3C, 0x76, 0xB1, 255}, 1, 15},
                        {"slider-on.png", {0x3C, 0x76, 0xB1, 255}, 10, 24},
                        {"slider-off-disabled.png", {0xA0, 0xA0, 0xA0, 255}, 1, 15},
                        {"slider-on-disabled.png", {0xA0, 0xA0, 0xA0, 255}, 10, 24}};
  for (const Case& c : cases) {
    const Bitmap picture = DecodeCommitted(c.file);
    ASSERT_EQ(picture.GetSize(), (Size{26, 16})) << c.file;
    // The knob bounds start outside the picture, so the first knob pixel sets all four.
    int knob_left = 26, knob_right = -1, knob_top = 16, knob_bottom = -1, white = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 26; ++x) {
        Rgba pixel = picture.At(x, y);
        // Transparent pixels and pure track colour are skipped; every other pixel is taken as knob
        // or as the knob's edge blended into the track.
        if (pixel.a == 0 || SameColor(pixel, c.track)) continue;
        EXPECT_TRUE(BetweenTrackAndWhite(pixel, c.track)) << c.file << " at " << x << "," << y;
        EXPECT_EQ(pixel.a, 255) << c.file << ": the knob lies on the opaque track, at " << x << "," << y;
        knob_left = std::min(knob_left, x), knob_right = std::max(knob_right, x);
        knob_top = std::min(knob_top, y), knob_bottom = std::max(knob_bottom, y);
        if (SameColor(pixel, kWhite)) ++white;
      }
    }
    EXPECT_EQ(knob_left, c.knob_left) << c.file;
    EXPECT_EQ(knob_right, c.knob_right) << c.file;
    EXPECT_EQ(knob_top, 1) << c.file;
    EXPECT_EQ(knob_bottom, 14) << c.file;
    // For the off pictures (1 + 15) / 2 = 8; for the on pictures (10 + 24) / 2 = 17. The knob's
    // centre on row 7 must be pure white.
    const int centre_x = (c.knob_left + c.knob_right) / 2;
    EXPECT_EQ(picture.At(centre_x, 7), kWhite) << c.file;
    EXPECT_GT(white, 100) << c.file << ": the knob is a white disc";
  }
  // The on pictures are exact mirror images of the off ones.
  EXPECT_EQ(DecodeCommitted("slider-on.png"), Mirrored(DecodeCommitted("slider-off.png")));
  EXPECT_EQ(DecodeCommitted("slider-on-disabled.png"), Mirrored(DecodeCommitted("slider-off-disabled.png")));
}

}  // namespace
}  // namespace runtime
