// A surface's shared-memory buffers: two or more, so that one is drawn while the compositor reads another.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/paint/Bitmap.h"
#include "runtime/paint/Geometry.h"

struct wl_buffer;
struct wl_shm;

namespace runtime::wayland {

// The buffers of one surface, all of one size, in XRGB8888, the order a
// frame's pixels already have on a little-endian host: their rows are copied
// as they are. Each buffer remembers what was presented since it was last
// written, so that writing the next frame into it copies only what changed
// there, not the whole frame.
class ShmBuffers {
 public:
  ShmBuffers(wl_shm* shm, Size size);
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // A buffer the compositor has released, brought up to date with `frame`
  // after `area` changed in it; null when none can be had (out of memory).
  // The caller attaches it, which hands it to the compositor until it is
  // released again.
  wl_buffer* Prepare(const Bitmap& frame, Rect area);

 private:
  struct Buffer;
  Buffer* Free();
  std::unique_ptr<Buffer> Make();

  wl_shm* shm_;
  Size size_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace runtime::wayland
