// The program's icon: a slider switch turned on, in the slider pictures' blue,
// as a bitmap of any size or as an SVG document.
#pragma once

#include <string>

#include "runtime/paint/Bitmap.h"
#include "runtime/paint/Color.h"
#include "tools/SliderPictures.h"

namespace tools {

// The icon is designed on a square of kIconDesignSize units, the SVG's view
// box; a bitmap of `size` pixels scales it by size / kIconDesignSize.
inline constexpr double kIconDesignSize = 128;

// A capsule lying on its side: a rectangle whose short sides are half-circles.
struct IconCapsule {
  double left, top, right, bottom;
};
struct IconDisc {
  double centre_x, centre_y, radius;
};

// The track, and the knob at the track's right end (the "on" position).
inline constexpr IconCapsule kIconTrack{8, 36, 120, 92};
inline constexpr IconDisc kIconKnob{92, 64, 22};
inline constexpr runtime::Rgba kIconTrackColor = kSliderTrack;
inline constexpr runtime::Rgba kIconKnobColor = runtime::kWhite;

// The sizes a bitmap may be drawn at, in pixels.
inline constexpr int kMinIconSize = 16;
inline constexpr int kMaxIconSize = 1024;

// The icon as `size` x `size` pixels with straight alpha: each pixel's alpha
// is the share of it that the track covers, its colour the track colour mixed
// with white by the share that the knob covers. The same size always gives
// the same pixels. `size` lies in [kMinIconSize, kMaxIconSize].
runtime::Bitmap DrawAppIcon(int size);

// The same two shapes as a standalone SVG document.
std::string AppIconSvg();

}  // namespace tools
