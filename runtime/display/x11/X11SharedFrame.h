// A window's frame in memory shared with the X server: presenting it sends no pixels through the socket.
//
// Used where the server runs on this machine (the connection is a local
// socket), offers MIT-SHM, keeps 32-bit pixels in the host's byte order, and
// attaches the segment when asked; anywhere else Create gives nothing and the
// display sends its pixels with XPutImage as before. The segment has the
// window's size and lives as long as the window; the server reads it when it
// carries out the put, so a frame is written into it again only once the
// server has carried out the last put (a round trip, only when one is
// outstanding).
#pragma once

#include <memory>

#include "runtime/display/x11/X11PixelFormat.h"
#include "runtime/paint/Bitmap.h"
#include "runtime/paint/Geometry.h"

#include <X11/Xlib.h>

namespace runtime::x11 {

class SharedFrame {
 public:
  // A frame of `size` for windows of `visual` and `depth`, whose pixels
  // `format` describes, or nothing where shared memory cannot be used (see above).
  static std::unique_ptr<SharedFrame> Create(::Display* display, Visual* visual, int depth, const PixelFormat& format,
                                             Size size);
  ~SharedFrame();
  SharedFrame(const SharedFrame&) = delete;
  SharedFrame& operator=(const SharedFrame&) = delete;

  // Converts `area` of `frame` (inside both) into the segment and puts it at
  // the same place in `window`. Flushes nothing.
  void Present(Drawable window, GC gc, const PixelFormat& format, const Bitmap& frame, Rect area);

 private:
  struct Segment;
  SharedFrame(::Display* display, std::unique_ptr<Segment> segment);

  ::Display* display_;
  std::unique_ptr<Segment> segment_;
  unsigned long last_put_ = 0;  // the request number of the last put, 0 before the first
};

}  // namespace runtime::x11
