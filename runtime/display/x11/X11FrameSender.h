// Sending the presented part of a frame to a window, from the frame itself where the visual takes it as it is.
#pragma once

#include "runtime/display/x11/X11PixelFormat.h"
#include "runtime/paint/Bitmap.h"
#include "runtime/paint/Geometry.h"

#include <X11/Xlib.h>

namespace runtime::x11 {

// How frames go to the windows of one visual. Where the visual's pixels are
// the runtime's own (32 bits, red, green and blue at bits 16, 8 and 0, in the
// host's byte order: the X server's usual 24-bit TrueColor visual on a
// little-endian host), the presented rows go from the frame's memory with no
// copy of ours. Any other TrueColor visual gets the area converted a strip
// of rows at a time into a small image, so that no second whole-window
// buffer is ever made.
class FrameSender {
 public:
  FrameSender(::Display* display, Visual* visual, int depth);

  const PixelFormat& Format() const { return format_; }
  bool SendsFramesAsTheyAre() const { return as_they_are_; }

  // Puts `area` of `frame`, which must lie inside the frame, at the same
  // place in `window`. Sends the requests; does not flush them.
  void Send(Drawable window, GC gc, const Bitmap& frame, Rect area) const;

 private:
  void SendAsItIs(Drawable window, GC gc, const Bitmap& frame, Rect area) const;
  void SendConverted(Drawable window, GC gc, const Bitmap& frame, Rect area) const;

  ::Display* display_;
  Visual* visual_;
  int depth_;
  PixelFormat format_;
  bool as_they_are_ = false;
};

}  // namespace runtime::x11
