// A colour made by position keeps its named channels, whatever the order of its bytes, which is the display servers'.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

#include "runtime/paint/Color.h"

namespace runtime {
namespace {

using Channels = std::array<std::uint8_t, 4>;  // red, green, blue, alpha

Rgba FromBraces() { return {0xFE, 0xDC, 0xBA, 0x98}; }

TEST(ColorTest, ByPositionAColourIsRedGreenBlueAlpha) {
  struct Case {
    const char* what;
    Rgba made;
    Channels expected;
  };
  const Case cases[] = {
      {"four values", Rgba{0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}},
      {"three values: opaque", Rgba{0x12, 0x34, 0x56}, {0x12, 0x34, 0x56, 0xFF}},
      {"none: opaque black", Rgba{}, {0x00, 0x00, 0x00, 0xFF}},
      {"a brace list returned as a colour", FromBraces(), {0xFE, 0xDC, 0xBA, 0x98}},
      {"a constant of the runtime's", kWindowFace, {0xF0, 0xF0, 0xF0, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ((Channels{c.made.r, c.made.g, c.made.b, c.made.a}), c.expected);
    const auto [r, g, b, a] = c.made;  // not in the order of the bytes
    EXPECT_EQ((Channels{r, g, b, a}), c.expected);
  }
  Rgba color{1, 2, 3, 4};
  auto& [r, g, b, a] = color;
  r = 10;
  a = 40;
  EXPECT_EQ(color, (Rgba{10, 2, 3, 40})) << "a bound name is the colour's own channel";
}

TEST(ColorTest, TheBytesAreInTheOrderTheDisplayServersTake) {
  const Rgba color{0x12, 0x34, 0x56, 0x78};
  const auto bytes = std::bit_cast<std::array<std::uint8_t, 4>>(color);
  if constexpr (kPixelsAreArgb32) {
    // What the X server's 24-bit visual and Wayland's XRGB8888 read: a 0xAARRGGBB word.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(color), 0x78123456u);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x56, 0x34, 0x12, 0x78}));
  } else {
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x12, 0x34, 0x56, 0x78}));
  }
}

}  // namespace
}  // namespace runtime
