// The program's icon, drawn from the signed distances of its two shapes.
//
// A pixel's coverage by a shape is taken from the shape's signed distance at
// the pixel's centre, in pixels: fully covered one half pixel inside the
// outline, uncovered one half pixel outside it. For a capsule and a disc this
// is the exact distance, so every size is smoothed alike.
#include "tools/AppIcon.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tools {
namespace {

// Signed distance (negative inside) from (x, y) to the capsule's outline.
double CapsuleDistance(const IconCapsule& capsule, double x, double y) {
  const double radius = (capsule.bottom - capsule.top) / 2;
  const double centre_y = (capsule.top + capsule.bottom) / 2;
  const double nearest_x = std::clamp(x, capsule.left + radius, capsule.right - radius);
  return std::hypot(x - nearest_x, y - centre_y) - radius;
}

double DiscDistance(const IconDisc& disc, double x, double y) {
  return std::hypot(x - disc.centre_x, y - disc.centre_y) - disc.radius;
}

double Coverage(double distance_in_pixels) { return std::clamp(0.5 - distance_in_pixels, 0.0, 1.0); }

std::uint8_t ToByte(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

std::uint8_t Mix(std::uint8_t from, std::uint8_t to, double weight) { return ToByte(from + (to - from) * weight); }

// The shortest text that reads back as `value`: "8", "36", "0.5".
std::string Number(double value) {
  std::array<char, 32> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  assert(error == std::errc() && "a design coordinate has a short decimal form");
  return std::string(text.data(), end);
}

std::string HexColour(runtime::Rgba colour) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02X%02X%02X", colour.r, colour.g, colour.b);
  return text.data();
}

}  // namespace

runtime::Bitmap DrawAppIcon(int size) {
  assert(size >= kMinIconSize && size <= kMaxIconSize && "icon size out of range");
  // The shapes in pixels. The scale is a whole number over a power of two,
  // so whole design coordinates scale exactly and the bitmap keeps the
  // design's symmetry.
  const double scale = size / kIconDesignSize;
  const IconCapsule track{kIconTrack.left * scale, kIconTrack.top * scale, kIconTrack.right * scale,
                          kIconTrack.bottom * scale};
  const IconDisc knob{kIconKnob.centre_x * scale, kIconKnob.centre_y * scale, kIconKnob.radius * scale};
  runtime::Bitmap bitmap(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double centre_x = x + 0.5, centre_y = y + 0.5;
      const double track_share = Coverage(CapsuleDistance(track, centre_x, centre_y));
      const double knob_share = Coverage(DiscDistance(knob, centre_x, centre_y));
      runtime::Rgba& pixel = bitmap.At(x, y);
      pixel.r = Mix(kIconTrackColor.r, kIconKnobColor.r, knob_share);
      pixel.g = Mix(kIconTrackColor.g, kIconKnobColor.g, knob_share);
      pixel.b = Mix(kIconTrackColor.b, kIconKnobColor.b, knob_share);
      pixel.a = ToByte(255.0 * track_share);
    }
  }
  return bitmap;
}

std::string AppIconSvg() {
  const std::string design = Number(kIconDesignSize);
  const double radius = (kIconTrack.bottom - kIconTrack.top) / 2;
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + design + "\" height=\"" + design +
         "\" viewBox=\"0 0 " + design + " " + design + "\">\n";
  svg += "  <title>Quindle</title>\n";
  svg += "  <rect x=\"" + Number(kIconTrack.left) + "\" y=\"" + Number(kIconTrack.top) + "\" width=\"" +
         Number(kIconTrack.right - kIconTrack.left) + "\" height=\"" + Number(kIconTrack.bottom - kIconTrack.top) +
         "\" rx=\"" + Number(radius) + "\" fill=\"" + HexColour(kIconTrackColor) + "\"/>\n";
  svg += "  <circle cx=\"" + Number(kIconKnob.centre_x) + "\" cy=\"" + Number(kIconKnob.centre_y) + "\" r=\"" +
         Number(kIconKnob.radius) + "\" fill=\"" + HexColour(kIconKnobColor) + "\"/>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace tools
