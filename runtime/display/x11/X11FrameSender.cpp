// Sending frames with XPutImage: straight from the frame, or converted a strip at a time.
#include "runtime/display/x11/X11FrameSender.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdlib>

#include <X11/Xutil.h>

namespace runtime::x11 {
namespace {

constexpr int kBitmapPad = 32;
// Pixels converted at a time: 64 KiB at 32 bits a pixel, below the size at
// which malloc maps fresh pages.
constexpr int kStripPixels = 16 * 1024;

// The bits a pixel of `depth` takes in an image, from the formats the
// server listed when the connection was set up (no round trip).
int BitsPerPixel(::Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  if (formats == nullptr) return 0;
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  XFree(formats);
  return bits;
}

}  // namespace

FrameSender::FrameSender(::Display* display, Visual* visual, int depth)
    : display_(display),
      visual_(visual),
      depth_(depth),
      format_{Channel::FromMask(visual->red_mask), Channel::FromMask(visual->green_mask),
              Channel::FromMask(visual->blue_mask)} {
  const bool host_order = (ImageByteOrder(display) == LSBFirst) == (std::endian::native == std::endian::little);
  as_they_are_ = format_.TakesPixelsAsTheyAre(BitsPerPixel(display, depth), host_order);
}

void FrameSender::Send(Drawable window, GC gc, const Bitmap& frame, Rect area) const {
  if (area.IsEmpty()) return;
  assert(area.Intersected(frame.Bounds()) == area && "sending pixels from outside the frame");
  if (as_they_are_) {
    SendAsItIs(window, gc, frame, area);
  } else {
    SendConverted(window, gc, frame, area);
  }
}

void FrameSender::SendAsItIs(Drawable window, GC gc, const Bitmap& frame, Rect area) const {
  // An image over the frame's own rows, from the area's first to its last
  // and as wide as the frame: Xlib reads the area's part of each row and
  // nothing beyond the frame. XPutImage only reads the pixels, and the
  // image never owns them.
  const auto first = frame.Row(area.y);
  char* pixels = const_cast<char*>(reinterpret_cast<const char*>(first.data()));
  const int stride = frame.Width() * static_cast<int>(sizeof(Rgba));
  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, pixels,
                               static_cast<unsigned>(frame.Width()), static_cast<unsigned>(area.height), kBitmapPad,
                               stride);
  if (image == nullptr) return;
  XPutImage(display_, window, gc, image, area.x, 0, area.x, area.y, static_cast<unsigned>(area.width),
            static_cast<unsigned>(area.height));
  image->data = nullptr;  // the frame's, which XDestroyImage must not free
  XDestroyImage(image);
}

void FrameSender::SendConverted(Drawable window, GC gc, const Bitmap& frame, Rect area) const {
  const int strip_rows = std::clamp(kStripPixels / area.width, 1, area.height);
  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(area.width), static_cast<unsigned>(strip_rows), kBitmapPad, 0);
  if (image == nullptr) return;
  // XDestroyImage frees the pixels with free(), so they come from calloc.
  image->data = static_cast<char*>(
      std::calloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(strip_rows), 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  const bool host_order = (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  const bool whole_words = image->bits_per_pixel == 32 && host_order && format_.Whole32();
  for (int top = 0; top < area.height; top += strip_rows) {
    const int rows = std::min(strip_rows, area.height - top);
    for (int y = 0; y < rows; ++y) {
      const auto row = frame.Row(area.y + top + y).subspan(static_cast<std::size_t>(area.x),
                                                           static_cast<std::size_t>(area.width));
      if (whole_words) {
        format_.ConvertRow(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
        continue;
      }
      for (int x = 0; x < area.width; ++x) XPutPixel(image, x, y, format_.Pixel(row[static_cast<std::size_t>(x)]));
    }
    XPutImage(display_, window, gc, image, 0, 0, area.x, area.y + top, static_cast<unsigned>(area.width),
              static_cast<unsigned>(rows));
  }
  XDestroyImage(image);  // frees its pixels too
}

}  // namespace runtime::x11
