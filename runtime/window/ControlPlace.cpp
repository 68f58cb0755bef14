// Deriving a control's rectangle from where it was put.
#include "runtime/window/ControlPlace.h"

#include <algorithm>

namespace runtime {

// The trailing return only serves an edge value that matches none of the four enumerators.
PlacedSide& ControlPlace::Side(Edge edge) {
  switch (edge) {
    case Edge::X: return x;
    case Edge::Y: return y;
    case Edge::Width: return width;
    case Edge::Height: return height;
  }
  return x;
}

bool ControlPlace::ByProgram() const {
  return x.from == PlacedSide::From::Program || y.from == PlacedSide::From::Program ||
         width.from == PlacedSide::From::Program || height.from == PlacedSide::From::Program;
}

// `horizontal` picks the X/Width converter, and `length` marks the two sides that cannot go
// negative. A Natural side ignores `value` entirely, and a Program side stays unclamped. For
// example, a Program width of -3 units gives 0 rather than a negative pixel count.
int SidePixels(const PlacedSide& side, Edge edge, const Units& units, int natural) {
  const bool horizontal = edge == Edge::X || edge == Edge::Width;
  const bool length = edge == Edge::Width || edge == Edge::Height;
  const int converted = horizontal ? units.ToPixelsX(side.value) : units.ToPixelsY(side.value);
  switch (side.from) {
    case PlacedSide::From::Definition: return std::clamp(converted, -kMaxCoordinate, kMaxCoordinate);
    case PlacedSide::From::Natural: return std::clamp(natural, -kMaxCoordinate, kMaxCoordinate);
    case PlacedSide::From::Program: return length ? std::max(0, converted) : converted;
  }
  return converted;
}

// X and Y are converted without a natural extent, so a Natural position yields 0.
Rect PlaceAt(const ControlPlace& place, const Units& units, Size natural) {
  return {SidePixels(place.x, Edge::X, units), SidePixels(place.y, Edge::Y, units),
          SidePixels(place.width, Edge::Width, units, natural.width),
          SidePixels(place.height, Edge::Height, units, natural.height)};
}

}  // namespace runtime
