// Which visuals take a frame's pixels as they are, and converting rows for the other 32-bit ones.
#include "runtime/display/x11/X11PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace runtime::x11 {
namespace {

struct Masks {
  unsigned long red, green, blue;
};

// Builds a format from three masks in red, green, blue order, each turned into a channel by
// Channel::FromMask.
PixelFormat Format(Masks masks) {
  return {Channel::FromMask(masks.red), Channel::FromMask(masks.green), Channel::FromMask(masks.blue)};
}

constexpr Masks kUsual{0xFF0000, 0xFF00, 0xFF};
constexpr Masks kBlueHigh{0xFF, 0xFF00, 0xFF0000};
constexpr Masks kTopBytes{0xFF000000, 0xFF0000, 0xFF00};
constexpr Masks k565{0xF800, 0x7E0, 0x1F};
constexpr Masks kTenBits{0x3FF00000, 0xFFC00, 0x3FF};

TEST(X11PixelFormatTest, OnlyTheUsual32BitVisualInTheHostsOrderTakesPixelsAsTheyAre) {
  struct Case {
    const char* what;
    Masks masks;
    int bits_per_pixel;
    bool host_order;
    bool as_they_are;
  };
  // The first case's answer is kPixelsAreArgb32, so the usual visual passes only on a host where a
  // colour already lies in memory as the server's word; every other case must be refused on any
  // host.
  const Case cases[] = {
      {"the usual depth-24 visual", kUsual, 32, true, kPixelsAreArgb32},
      {"the same in the other byte order", kUsual, 32, false, false},
      {"the same packed in 24 bits", kUsual, 24, true, false},
      {"red and blue swapped", kBlueHigh, 32, true, false},
      {"channels in the top bytes", kTopBytes, 32, true, false},
      {"16 bits, 5-6-5", k565, 16, true, false},
      {"depth 30, 10 bits a channel", kTenBits, 32, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.masks).TakesPixelsAsTheyAre(c.bits_per_pixel, c.host_order), c.as_they_are) << c.what;
  }
}

// A row longer than any vector the loop is turned into, and not a multiple
// of one, with every channel of every pixel different.
std::vector<Rgba> Row() {
  std::vector<Rgba> row;
  for (int i = 0; i < 19; ++i) {
    // Offsets 0, 80, 160 and 40 keep the four channels of one pixel apart, and the uint8_t cast
    // wraps past 255: for i = 18, green is 234 + 80 = 314, stored as 58.
    const auto at = [&](int offset) { return static_cast<std::uint8_t>(i * 13 + offset); };
    row.push_back({at(0), at(80), at(160), at(40)});
  }
  return row;
}

TEST(X11PixelFormatTest, EachChannelGoesWhereTheVisualHasItAndFillsItsBits) {
  struct Case {
    const char* what;
    Masks masks;
    Rgba color;
    unsigned long pixel;
  };
  // In 5-6-5 each channel keeps its top bits: red 0x84 gives 10000, green 0x86 gives 100001 and
  // blue 0x0F gives 00001, so 0x8000 + 0x420 + 0x1 = 0x8421. The 10-bit cases fit the top bits
  // repeated below: green 0x80 becomes 0x202 and blue 0x01 becomes 0x004.
  const Case cases[] = {
      {"the usual visual", kUsual, {0x12, 0x34, 0x56, 0x78}, 0x123456},
      {"red and blue swapped", kBlueHigh, {0x12, 0x34, 0x56, 0x78}, 0x563412},
      {"the top bytes", kTopBytes, {0x12, 0x34, 0x56, 0x78}, 0x12345600},
      {"5-6-5 white", k565, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF},
      {"5-6-5, the high bits kept", k565, {0x84, 0x86, 0x0F, 0xFF}, 0x8421},
      {"10 bits a channel: white", kTenBits, {0xFF, 0xFF, 0xFF, 0xFF}, 0x3FFFFFFF},
      {"10 bits a channel: scaled", kTenBits, {0x00, 0x80, 0x01, 0xFF}, 0x00080804},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.masks).Pixel(c.color), c.pixel) << c.what;
}

TEST(X11PixelFormatTest, ConvertedRowsHoldEachPixelAsTheVisualPlacesItsChannels) {
  const std::vector<Rgba> row = Row();
  for (Masks masks : {kUsual, kBlueHigh, kTopBytes}) {
    const PixelFormat format = Format(masks);
    // ConvertRow writes whole 32-bit words, so only formats that pass Whole32 are converted here;
    // the test stops at the first that does not.
    ASSERT_TRUE(format.Whole32());
    std::vector<char> out(row.size() * sizeof(std::uint32_t));
    format.ConvertRow(row, out.data());
    for (std::size_t x = 0; x < row.size(); ++x) {
      std::uint32_t pixel = 0;
      // The char buffer need not be aligned for uint32_t, so each word is copied out rather than
      // read through a cast.
      std::memcpy(&pixel, out.data() + x * sizeof pixel, sizeof pixel);
      // Each converted word must equal what Pixel gives for the same colour, so the row path and
      // the one-pixel path cannot drift apart.
      EXPECT_EQ(pixel, format.Pixel(row[x])) << "red mask " << std::hex << masks.red << ", pixel " << std::dec << x;
    }
  }
}

}  // namespace
}  // namespace runtime::x11
