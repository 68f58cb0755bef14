// The scale of a surface: which one it should use, the DPI the window is laid out at, and its buffer's geometry.
#pragma once

#include <optional>
#include <span>

#include "runtime/paint/DeviceScale.h"
#include "runtime/paint/Geometry.h"

namespace runtime::wayland {

// Scales are kept as wp_fractional_scale_v1 gives them: in 120ths, so that
// an integer output scale of 2 is 240.
inline constexpr int kScaleDenominator = 120;

// The DPI that the title bar the display draws itself is painted at on a
// surface of this scale: 96 at scale 1, 192 at 2, 144 at 1.5.
int DpiForScale(int scale120);

// The scale a surface should be drawn at: the compositor's preferred
// fractional scale for it, once it has said one; else the largest integer
// scale (1, 2, ...) of the outputs the surface is on; else, on none yet (it
// is not shown, or has just left its last output), the one it has now.
int WantedScale120(std::optional<int> preferred120, std::span<const int> output_scales, int current120);

// The device scale the runtime draws a surface's window at: the surface's
// scale, kept within what the runtime accepts (kMinDeviceScale ..
// kMaxDeviceScale).
DeviceScale RuntimeScale(int scale120);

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
