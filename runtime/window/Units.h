// Conversion between a window's units and pixels.
//
// A horizontal value v is v * mx / d pixels and a vertical one v * my / d,
// rounded to the nearest whole pixel (halves away from zero). Reading a
// position or size back gives a value that converts to exactly the same
// pixels: a whole number where one exists, else a decimal fraction, so a
// control whose properties are copied from another lies exactly over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

enum class UnitKind { DialogUnits, Millimetres, Thousandths, Pixels };

// A value in a window's units exactly as it was given: numerator / scale,
// where scale is 1 for a whole number and a power of ten for a decimal one.
// A window keeps its controls' places so, and derives their pixels again when
// it is laid out at another DPI.
struct UnitValue {
  std::int64_t numerator = 0;
  std::int64_t scale = 1;
  friend bool operator==(const UnitValue&, const UnitValue&) = default;
};

struct FontMeasure {
  int average_width = 0;  // (width of the 52 letters / 26 + 1) / 2
  int height = 0;         // the text-metric height
};

class Units {
 public:
  Units() = default;  // pixels
  Units(UnitKind kind, FontMeasure font, int dpi);

  int ToPixelsX(std::int64_t value) const { return Convert(value, mx_, d_); }
  int ToPixelsY(std::int64_t value) const { return Convert(value, my_, d_); }
  int ToPixelsX(UnitValue value) const { return Convert(value, mx_); }
  int ToPixelsY(UnitValue value) const { return Convert(value, my_); }
  // A value read from text ("[-]digits[.digits]", at most six decimals); nullopt when not a number.
  static std::optional<UnitValue> Parse(std::string_view text);
  // A value in these units read from text (whole or decimal); nullopt when not a number.
  std::optional<int> TextToPixelsX(std::string_view text) const { return TextToPixels(text, mx_); }
  std::optional<int> TextToPixelsY(std::string_view text) const { return TextToPixels(text, my_); }
  std::string PixelsToTextX(int pixels) const { return PixelsToText(pixels, mx_); }
  std::string PixelsToTextY(int pixels) const { return PixelsToText(pixels, my_); }

 private:
  static int Convert(std::int64_t value, std::int64_t m, std::int64_t d);
  int Convert(UnitValue value, std::int64_t m) const;
  std::optional<int> TextToPixels(std::string_view text, std::int64_t m) const;
  std::string PixelsToText(int pixels, std::int64_t m) const;

  std::int64_t mx_ = 1;
  std::int64_t my_ = 1;
  std::int64_t d_ = 1;
};

}  // namespace runtime
