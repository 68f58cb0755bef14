// Where a control was put, in its window's units, so that its pixels can be derived at any DPI.
#pragma once

#include <string>

#include "runtime/paint/Geometry.h"
#include "runtime/window/Units.h"

namespace runtime {

// A control's position and size, in pixels, are clamped to +-kMaxCoordinate
// where a window's record gives them: far outside any window, so that
// arithmetic on them stays in range.
inline constexpr int kMaxCoordinate = 1 << 20;

// One side of a control's rectangle (x, y, width or height) as it was given.
struct PlacedSide {
  enum class From {
    Definition,  // the window's record: clamped to +-kMaxCoordinate pixels
    Natural,     // a width or height the record leaves out: the extent of the control's text
    Program,     // set at run time in the window's units: a width or height is at least 0
  };
  From from = From::Program;
  UnitValue value;
};

enum class Edge { X, Y, Width, Height };

// A control made at run time is placed by the program: at 0, 0 and 0 wide and high until it says otherwise.
struct ControlPlace {
  PlacedSide x, y, width, height;
  std::string natural_text;  // what a Natural side is measured on: the record's text

  PlacedSide& Side(Edge edge);
  bool ByProgram() const;
};

// One side in pixels in `units`; `natural` is the extent the control's text
// gives, for a width or height that takes it.
int SidePixels(const PlacedSide& side, Edge edge, const Units& units, int natural = 0);
// The control's rectangle in `units`.
Rect PlaceAt(const ControlPlace& place, const Units& units, Size natural);

}  // namespace runtime
