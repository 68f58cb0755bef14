// The scale of a surface: the DPI the window is laid out at, and its buffer's geometry.
#pragma once

#include "runtime/paint/Geometry.h"

namespace runtime::wayland {

// Scales are kept as wp_fractional_scale_v1 gives them: in 120ths, so that
// an integer output scale of 2 is 240.
inline constexpr int kScaleDenominator = 120;

// The DPI the runtime lays a window out at on a surface of this scale, so
// that it draws in device pixels: 96 at scale 1, 192 at 2, 144 at 1.5.
int DpiForScale(int scale120);

// How a frame of `device` pixels is put on the surface.
struct BufferGeometry {
  Size buffer;       // the wl_buffer's size in pixels
  int buffer_scale;  // for wl_surface.set_buffer_scale
  Size surface;      // the surface's size in surface-local units (the viewport's destination)
  bool viewport;     // whether wp_viewport.set_destination gives that size
};

// With a viewporter the buffer is the frame and the viewport makes it
// `surface` big, at any scale but 1, where no viewport is needed. Without one only integer scales can be shown
// crisply: the buffer scale is the scale rounded down (at least 1) and the
// buffer is padded to a multiple of it, as the protocol requires.
BufferGeometry GeometryFor(Size device, int scale120, bool viewporter);

// A pointer position in surface-local units as a pixel of the frame.
Point DeviceFromSurface(double x, double y, int scale120);

}  // namespace runtime::wayland
