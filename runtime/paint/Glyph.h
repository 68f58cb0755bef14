// What a face gives at one pixel size: line metrics, strokes, advances and rendered characters.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace runtime {

// One rendered character: its grayscale coverage and where it sits.
struct Glyph {
  int advance = 0;  // whole pixels
  int left = 0;     // from the pen position to the coverage's left column
  int top = 0;      // from the baseline up to the coverage's top row
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, row by row, 0 transparent .. 255 full
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// A horizontal stroke (underline or strikeout) relative to the baseline.
struct Stroke {
  int offset = 0;     // rows from the baseline down to the stroke's top row (negative: above)
  int thickness = 1;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A face's lines at one size, in whole pixels.
struct FaceMetrics {
  int ascent = 0;   // rounded up
  int descent = 0;  // rounded up
  Stroke underline;
  Stroke strikeout;
  friend bool operator==(const FaceMetrics&, const FaceMetrics&) = default;
};

// Everything the window engine asks of a face at one size, as the font cache
// keeps it: the metrics, the advance of each of the 256 Windows-1252
// characters, and the characters rendered so far.
struct SizedFace {
  FaceMetrics metrics;
  int average_width = 0;
  std::array<int, 256> advances{};
  std::map<unsigned char, Glyph> glyphs;
  friend bool operator==(const SizedFace&, const SizedFace&) = default;
};

}  // namespace runtime
