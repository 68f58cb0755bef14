// Points, sizes and rectangles in pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace runtime {

// Geometry sums in 64 bits, brought back into int by saturation, so that a
// rectangle at an extreme position or of an extreme size (a hostile window
// record) gives a clamped answer, never a signed overflow.
constexpr int Saturated(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(Size, Size) = default;
};

// A half-open rectangle: it covers x .. x + width - 1 and y .. y + height - 1.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr int Left() const { return x; }
  constexpr int Top() const { return y; }
  // Saturated at INT_MAX (or INT_MIN for a negative width).
  constexpr int Right() const { return Saturated(Right64()); }
  constexpr int Bottom() const { return Saturated(Bottom64()); }
  constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
  constexpr bool Contains(Point p) const {
    return p.x >= x && p.x < Right64() && p.y >= y && p.y < Bottom64();
  }
  constexpr Rect Intersected(Rect other) const {
    std::int64_t left = std::max(x, other.x), top = std::max(y, other.y);
    std::int64_t right = std::min(Right64(), other.Right64()), bottom = std::min(Bottom64(), other.Bottom64());
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), Saturated(right - left), Saturated(bottom - top)};
  }
  // The smallest rectangle holding both; an empty one adds nothing. A union
  // wider than INT_MAX keeps its left edge and is cut at INT_MAX wide.
  constexpr Rect United(Rect other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    std::int64_t left = std::min(x, other.x), top = std::min(y, other.y);
    std::int64_t right = std::max(Right64(), other.Right64()), bottom = std::max(Bottom64(), other.Bottom64());
    return {static_cast<int>(left), static_cast<int>(top), Saturated(right - left), Saturated(bottom - top)};
  }
  constexpr Rect Translated(int dx, int dy) const {
    return {Saturated(std::int64_t{x} + dx), Saturated(std::int64_t{y} + dy), width, height};
  }
  constexpr Point Centre() const {
    return {Saturated(std::int64_t{x} + width / 2), Saturated(std::int64_t{y} + height / 2)};
  }
  // The top left corner of a rectangle of `size` centred in this one.
  constexpr Point CentredCorner(Size size) const {
    return {Saturated(std::int64_t{x} + (std::int64_t{width} - size.width) / 2),
            Saturated(std::int64_t{y} + (std::int64_t{height} - size.height) / 2)};
  }
  friend constexpr bool operator==(Rect, Rect) = default;

 private:
  constexpr std::int64_t Right64() const { return std::int64_t{x} + width; }
  constexpr std::int64_t Bottom64() const { return std::int64_t{y} + height; }
};

}  // namespace runtime
