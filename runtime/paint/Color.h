// A colour with straight (not premultiplied) alpha, laid out as the display servers take pixels.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace runtime {

// A pixel of a frame or picture. Its bytes are in the order the display
// servers take: on a little-endian host b, g, r, a, which read as one 32-bit
// word in the host's order is 0xAARRGGBB. That is the pixel of the X
// server's 24- and 32-bit TrueColor visuals and of Wayland's XRGB8888 and
// ARGB8888 buffers, so a frame goes to them without conversion. A big-endian
// host keeps r, g, b, a: there the order is chosen for plainness, not speed,
// and presenting converts.
//
// Whatever the order in memory, a colour is made by position as red, green,
// blue, alpha: Rgba{r, g, b, a}, or Rgba{r, g, b} for an opaque one; and
// `auto [r, g, b, a] = colour` takes the channels in that order too.
struct Rgba {
  // Picked by the compiler's byte-order macro; checked against std::endian below.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  std::uint8_t a = 255;
#else
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
#endif

  constexpr Rgba() = default;
  constexpr Rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255) {
    r = red;
    g = green;
    b = blue;
    a = alpha;
  }

  // For structured bindings, which would otherwise follow the order in memory.
  template <std::size_t I>
  constexpr const std::uint8_t& get() const {
    static_assert(I < 4, "a colour has four channels");
    if constexpr (I == 0) return r;
    else if constexpr (I == 1) return g;
    else if constexpr (I == 2) return b;
    else return a;
  }
  template <std::size_t I>
  constexpr std::uint8_t& get() {
    return const_cast<std::uint8_t&>(static_cast<const Rgba&>(*this).get<I>());
  }

  friend constexpr bool operator==(Rgba, Rgba) = default;
};

// Whether a pixel's four bytes, read as one host-order 32-bit word, are
// 0xAARRGGBB, the order the display servers take.
inline constexpr bool kPixelsAreArgb32 = std::endian::native == std::endian::little;

// Rows of pixels are handed to libpng and the display servers as bytes.
static_assert(sizeof(Rgba) == 4 && alignof(Rgba) == 1);
static_assert(std::is_trivially_copyable_v<Rgba>);
static_assert(std::bit_cast<std::uint32_t>(Rgba{0x11, 0x22, 0x33, 0x44}) ==
              (kPixelsAreArgb32 ? 0x44112233u : 0x11223344u), "the bytes are not in the order this host needs");

// The look of a plain dialog.
inline constexpr Rgba kWindowFace{0xF0, 0xF0, 0xF0, 0xFF};
inline constexpr Rgba kWindowText{0x00, 0x00, 0x00, 0xFF};
inline constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace runtime

template <>
struct std::tuple_size<runtime::Rgba> : std::integral_constant<std::size_t, 4> {};
template <std::size_t I>
struct std::tuple_element<I, runtime::Rgba> {
  using type = std::uint8_t;
};
