// Where the title bar and border that the Wayland display draws itself lie, at a scale, and what a point hits.
#pragma once

#include "runtime/display/wayland/SurfaceScale.h"
#include "runtime/paint/Geometry.h"

namespace runtime::wayland {

// In surface-local units: the title bar's height and the border's width
// around it and the client area. 28 is a multiple of 4, so that at the
// fractional scales of quarters (1.25, 1.5, 1.75) the title bar is a whole
// number of pixels; a border of 1 unit is 1 pixel at scale 1, 2 at scale 2.
inline constexpr int kTitleBarUnits = 28;
inline constexpr int kBorderUnits = 1;

// The frame: a subsurface below the window's surface, as big as the window
// and its decoration together. Its buffer is drawn in device pixels and put
// on the surface the way the window's own is (SurfaceScale.h).
struct FrameLayout {
  Point offset;             // of the frame's surface from the window's surface, in units (both negative)
  BufferGeometry geometry;  // the frame's buffer and its size in units
  Rect title_bar;           // in the frame's buffer pixels, inside the border
  int border = 0;           // the border's width in the frame's buffer pixels
};

// The frame around a window's surface of `window` units, at a scale in 120ths.
FrameLayout LayOutFrame(Size window, int scale120, bool viewporter);

enum class FrameArea {
  Outside,   // not on the frame (off it, or where the window's own surface lies over it)
  TitleBar,  // dragging moves the window, the right button opens the window menu
  Border,    // the window's size is fixed: nothing happens here
};

// What a point of the frame's surface, in its surface-local units, hits.
FrameArea HitTest(const FrameLayout& frame, double x, double y);

}  // namespace runtime::wayland
