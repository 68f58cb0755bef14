// Where the 8-bit channels of an RGBA pixel go in a TrueColor visual's pixel, and converting rows into it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "runtime/paint/Color.h"

namespace runtime::x11 {

// Where one 8-bit channel goes in a TrueColor pixel.
struct Channel {
  int shift = 0;  // of the channel's lowest bit
  int bits = 0;
  static Channel FromMask(unsigned long mask) {
    if (mask == 0) return {};
    return {std::countr_zero(mask), std::popcount(mask)};
  }
  unsigned long Place(std::uint8_t value) const {
    if (bits >= 8) return static_cast<unsigned long>(value) << (shift + bits - 8);
    return static_cast<unsigned long>(value >> (8 - bits)) << shift;
  }
};

struct PixelFormat {
  Channel red, green, blue;
  unsigned long Pixel(Rgba color) const { return red.Place(color.r) | green.Place(color.g) | blue.Place(color.b); }
  // Eight bits a channel in a 32-bit pixel: every depth-24 visual there is.
  bool Whole32() const {
    return red.bits == 8 && green.bits == 8 && blue.bits == 8 &&
           std::max({red.shift, green.shift, blue.shift}) <= 24;
  }

  // One row into 32-bit pixels in the host's byte order, for Whole32 formats:
  // a loop the compiler turns into vector code. Each RGBA pixel is read as
  // one 32-bit word and its channels moved by shifts that are the same for
  // every pixel, which plain SSE2 does four pixels at a time; reading the
  // channels byte by byte costs about three times the instructions.
  void ConvertRow(std::span<const Rgba> row, char* out) const {
    static_assert(sizeof(Rgba) == sizeof(std::uint32_t));
    const int r = red.shift, g = green.shift, b = blue.shift;
    constexpr bool kLittle = std::endian::native == std::endian::little;
    constexpr int kR = kLittle ? 0 : 24, kG = kLittle ? 8 : 16, kB = kLittle ? 16 : 8;
    const char* in = reinterpret_cast<const char*>(row.data());
    for (std::size_t x = 0; x < row.size(); ++x) {
      std::uint32_t rgba;
      std::memcpy(&rgba, in + x * sizeof rgba, sizeof rgba);
      const std::uint32_t pixel = ((rgba >> kR) & 0xff) << r | ((rgba >> kG) & 0xff) << g | ((rgba >> kB) & 0xff) << b;
      std::memcpy(out + x * sizeof pixel, &pixel, sizeof pixel);
    }
  }
};

}  // namespace runtime::x11
