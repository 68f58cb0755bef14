// Where the 8-bit channels of a pixel go in a TrueColor visual's pixel, and converting rows into it.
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
    constexpr int kWidest = 16;
    if (bits > 8 && bits <= kWidest) {
      // Scaled, so that 255 fills the channel: a 10-bit white is 1023, not 1020.
      const unsigned long most = (1ul << bits) - 1;
      return (value * most + 127) / 255 << shift;
    }
    if (bits >= 8) return static_cast<unsigned long>(value) << (shift + bits - 8);
    return static_cast<unsigned long>(value >> (8 - bits)) << shift;
  }
  friend bool operator==(Channel, Channel) = default;
};

struct PixelFormat {
  Channel red, green, blue;
  unsigned long Pixel(Rgba color) const { return red.Place(color.r) | green.Place(color.g) | blue.Place(color.b); }
  // Eight bits a channel in a 32-bit pixel: every depth-24 visual there is.
  bool Whole32() const {
    return red.bits == 8 && green.bits == 8 && blue.bits == 8 &&
           std::max({red.shift, green.shift, blue.shift}) <= 24;
  }

  // Whether an image of this format with `bits_per_pixel`, in the host's
  // byte order or not, holds pixels exactly as the runtime keeps them
  // (0xAARRGGBB words, the alpha byte where the visual has none), so that
  // a frame is sent from its own memory.
  bool TakesPixelsAsTheyAre(int bits_per_pixel, bool host_byte_order) const {
    return kPixelsAreArgb32 && bits_per_pixel == 32 && host_byte_order && red == Channel{16, 8} &&
           green == Channel{8, 8} && blue == Channel{0, 8};
  }

  // One row into 32-bit pixels in the host's byte order, for Whole32 formats:
  // a loop the compiler turns into vector code. Each pixel is read as one
  // 32-bit word and its channels moved by shifts that are the same for
  // every pixel, which plain SSE2 does four pixels at a time; reading the
  // channels byte by byte costs about three times the instructions.
  void ConvertRow(std::span<const Rgba> row, char* out) const {
    static_assert(sizeof(Rgba) == sizeof(std::uint32_t));
    const int r = red.shift, g = green.shift, b = blue.shift;
    // Where each channel is in the word a pixel reads as: 0xAARRGGBB where
    // pixels are kept so, else 0xRRGGBBAA (r, g, b, a on a big-endian host).
    constexpr int kR = kPixelsAreArgb32 ? 16 : 24, kG = kPixelsAreArgb32 ? 8 : 16, kB = kPixelsAreArgb32 ? 0 : 8;
    static_assert(kPixelsAreArgb32 || std::endian::native == std::endian::big);
    const char* in = reinterpret_cast<const char*>(row.data());
    for (std::size_t x = 0; x < row.size(); ++x) {
      std::uint32_t word;
      std::memcpy(&word, in + x * sizeof word, sizeof word);
      const std::uint32_t pixel = ((word >> kR) & 0xff) << r | ((word >> kG) & 0xff) << g | ((word >> kB) & 0xff) << b;
      std::memcpy(out + x * sizeof pixel, &pixel, sizeof pixel);
    }
  }
};

}  // namespace runtime::x11
