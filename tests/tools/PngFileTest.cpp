// A picture written as a PNG (the screenshot and drawing tools' writer) holds the colours that were painted.
#include "tools/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "runtime/paint/Painter.h"

namespace tools {
namespace {

using runtime::Rgba;

// The file's pixels as libpng reads them: r, g, b, a bytes, row by row.
std::vector<std::uint8_t> ReadRgba(const std::filesystem::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return bytes;
}

TEST(PngFile, TheFileHoldsEachPaintedColourInItsChannels) {
  // Red, green and blue painted side by side on the face, and a translucent
  // colour with every channel different, so that a swap of any two shows.
  const Rgba kRed{0xFF, 0x00, 0x00, 0xFF}, kGreen{0x00, 0xFF, 0x00, 0xFF}, kBlue{0x00, 0x00, 0xFF, 0xFF};
  const Rgba kTranslucent{0x12, 0x34, 0x56, 0x80};
  runtime::Bitmap picture(8, 3, runtime::kWindowFace);
  runtime::Painter painter(picture);
  painter.FillRect({0, 0, 2, 3}, kRed);
  painter.FillRect({2, 0, 2, 3}, kGreen);
  painter.FillRect({4, 0, 2, 3}, kBlue);
  picture.At(7, 1) = kTranslucent;

  std::string folder = (std::filesystem::temp_directory_path() / "quindle-png-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::filesystem::path file = std::filesystem::path(folder) / "picture.png";
  const auto written = WritePngFile(file, picture);
  int width = 0, height = 0;
  const std::vector<std::uint8_t> bytes = written ? ReadRgba(file, width, height) : std::vector<std::uint8_t>{};
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(written) << written.error();
  ASSERT_EQ(width, picture.Width());
  ASSERT_EQ(height, picture.Height());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(y * width + x) * 4;
      const Rgba want = picture.At(x, y);
      EXPECT_EQ((std::array{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]}),
                (std::array{want.r, want.g, want.b, want.a}))
          << "at " << x << "," << y;
    }
  }
  EXPECT_EQ(picture.At(0, 0), kRed) << "the painter painted what the file is checked against";
}

}  // namespace
}  // namespace tools
