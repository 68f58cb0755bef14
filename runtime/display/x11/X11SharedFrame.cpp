// A window's frame in memory shared with the X server.
#include "runtime/display/x11/X11SharedFrame.h"

#include <bit>
#include <cstddef>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace runtime::x11 {
namespace {

// The server can attach our segment only if it shares this machine's memory:
// a connection through a local socket. Over TCP, even to this machine's own
// address, the server may be elsewhere (a forwarded connection).
bool LocalConnection(::Display* display) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  return address.ss_family == AF_UNIX;
}

// Xlib's error handler belongs to the whole process and is handed no data of
// its own, so the attach's outcome is noted here, for the one round trip
// during which AttachRefused installs it. Errors for other requests go on to
// the handler that was installed before.
struct AttachTrap {
  unsigned long serial = 0;
  bool refused = false;
  XErrorHandler previous = nullptr;
};
AttachTrap trap;

int NoteAttachError(::Display* display, XErrorEvent* error) {
  if (error->serial == trap.serial) {
    trap.refused = true;
    return 0;
  }
  return trap.previous ? trap.previous(display, error) : 0;
}

// Asks the server to attach the segment and waits for its answer: true when
// it refused (a segment it may not read, a server in another namespace).
bool AttachRefused(::Display* display, XShmSegmentInfo* info) {
  trap = {NextRequest(display), false, XSetErrorHandler(NoteAttachError)};
  const bool sent = XShmAttach(display, info) != 0;
  XSync(display, False);
  XSetErrorHandler(trap.previous);
  const bool refused = !sent || trap.refused;
  trap = {};
  return refused;
}

}  // namespace

struct SharedFrame::Segment {
  ::Display* display = nullptr;
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  bool attached = false;

  ~Segment() {
    if (attached) XShmDetach(display, &info);
    if (image != nullptr) {
      image->data = nullptr;  // the segment's, not malloc's
      XDestroyImage(image);
    }
    if (info.shmaddr != nullptr) shmdt(info.shmaddr);
    if (info.shmid >= 0 && !attached) shmctl(info.shmid, IPC_RMID, nullptr);
  }
};

std::unique_ptr<SharedFrame> SharedFrame::Create(::Display* display, Visual* visual, int depth,
                                                 const PixelFormat& format, Size size) {
  if (size.width <= 0 || size.height <= 0 || !format.Whole32() || !LocalConnection(display) ||
      !XShmQueryExtension(display)) {
    return nullptr;
  }
  auto segment = std::make_unique<Segment>();
  segment->display = display;
  segment->info.shmid = -1;
  segment->image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment->info,
                                   static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
  if (segment->image == nullptr) return nullptr;
  // The frame is converted straight into the server's pixels: 32 bits in the host's byte order.
  const bool host_order = (segment->image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  if (segment->image->bits_per_pixel != 32 || !host_order) return nullptr;
  const std::size_t bytes =
      static_cast<std::size_t>(segment->image->bytes_per_line) * static_cast<std::size_t>(size.height);
  segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return nullptr;
  void* address = shmat(segment->info.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  segment->info.shmaddr = segment->image->data = static_cast<char*>(address);
  segment->info.readOnly = True;
  const bool refused = AttachRefused(display, &segment->info);
  // Marked for removal now, the segment goes when both sides have detached,
  // even if the program ends without a word.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (refused) return nullptr;
  segment->attached = true;
  return std::unique_ptr<SharedFrame>(new SharedFrame(display, std::move(segment)));
}

SharedFrame::SharedFrame(::Display* display, std::unique_ptr<Segment> segment)
    : display_(display), segment_(std::move(segment)) {}

SharedFrame::~SharedFrame() = default;

void SharedFrame::Present(Drawable window, GC gc, const PixelFormat& format, const Bitmap& frame, Rect area) {
  // The server may still be reading the last frame out of the segment; once
  // a reply or event has come after that put, it is done.
  if (last_put_ != 0 && LastKnownRequestProcessed(display_) < last_put_) XSync(display_, False);
  XImage* image = segment_->image;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const auto row = frame.Row(y).subspan(static_cast<std::size_t>(area.x), static_cast<std::size_t>(area.width));
    format.ConvertRow(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line +
                               static_cast<std::ptrdiff_t>(area.x) * 4);
  }
  last_put_ = NextRequest(display_);
  XShmPutImage(display_, window, gc, image, area.x, area.y, area.x, area.y, static_cast<unsigned>(area.width),
               static_cast<unsigned>(area.height), False);
}

}  // namespace runtime::x11
