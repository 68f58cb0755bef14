// Shared-memory buffers in memfd files.
#include "runtime/display/wayland/ShmBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include <wayland-client.h>

#include "runtime/paint/Color.h"

namespace runtime::wayland {
namespace {

constexpr int kBytesPerPixel = 4;
// Two buffers are the rule; a compositor that holds both gets more, up to this.
constexpr std::size_t kMaxBuffers = 4;

// XRGB8888 is a little-endian 32-bit word: in memory b, g, r, x whatever the host.
std::uint32_t Xrgb(Rgba color) {
  const std::uint32_t word = (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | std::uint32_t{color.b};
  return std::endian::native == std::endian::little ? word : std::byteswap(word);
}

// One row's pixels from `x` on, `count` of them, into the buffer's line.
void CopyPixels(std::span<const Rgba> row, std::span<std::uint32_t> line, std::size_t x, std::size_t count) {
  const auto from = row.subspan(x, count);
  const auto to = line.subspan(x, count);
  if constexpr (kPixelsAreArgb32) {
    // The frame's pixels are XRGB8888 already (their alpha lands in the
    // unused byte): a copy.
    std::memcpy(to.data(), from.data(), from.size_bytes());
  } else {
    std::ranges::transform(from, to.begin(), Xrgb);
  }
}

}  // namespace

struct ShmBuffers::Buffer {
  wl_buffer* buffer = nullptr;
  std::span<std::uint32_t> pixels;  // mapped; row after row of the buffer's width
  bool busy = false;                // attached, and not yet released
  Rect stale;                       // presented since this buffer was written

  ~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (!pixels.empty()) munmap(pixels.data(), pixels.size_bytes());
  }
  static void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
};

ShmBuffers::ShmBuffers(wl_shm* shm, Size size) : shm_(shm), size_(size) {}

ShmBuffers::~ShmBuffers() = default;

std::unique_ptr<ShmBuffers::Buffer> ShmBuffers::Make() {
  const std::size_t stride = static_cast<std::size_t>(size_.width) * kBytesPerPixel;
  const std::size_t bytes = stride * static_cast<std::size_t>(size_.height);
  const int fd = memfd_create("quindle-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto buffer = std::make_unique<Buffer>();
  buffer->pixels = {static_cast<std::uint32_t*>(mapped), bytes / kBytesPerPixel};
  // A new buffer holds nothing yet: all of it is written before its first use,
  // and what lies outside the frame (padding to the buffer scale) is face.
  std::ranges::fill(buffer->pixels, Xrgb(kWindowFace));
  buffer->stale = {0, 0, size_.width, size_.height};
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, size_.width, size_.height, static_cast<std::int32_t>(stride),
                                             WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  static const wl_buffer_listener kListener = {&Buffer::OnRelease};
  wl_buffer_add_listener(buffer->buffer, &kListener, buffer.get());
  return buffer;
}

ShmBuffers::Buffer* ShmBuffers::Free() {
  for (auto& buffer : buffers_) {
    if (!buffer->busy) return buffer.get();
  }
  if (buffers_.size() >= kMaxBuffers) {
    // FIXME: a compositor that holds every buffer gets the oldest written
    // again, which may tear; waiting for a release would need a frame clock.
    return buffers_.front().get();
  }
  auto made = Make();
  if (!made) return nullptr;
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

wl_buffer* ShmBuffers::Prepare(const Bitmap& frame, Rect area) {
  const Rect whole{0, 0, size_.width, size_.height};
  area = area.Intersected(whole);
  for (auto& buffer : buffers_) buffer->stale = buffer->stale.United(area);
  Buffer* buffer = Free();
  if (!buffer) return nullptr;
  const Rect copy = buffer->stale.United(area).Intersected(frame.Bounds());
  for (int y = copy.y; y < copy.y + copy.height; ++y) {
    const auto row = frame.Row(y);
    auto line = buffer->pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width),
                                       static_cast<std::size_t>(size_.width));
    CopyPixels(row, line, static_cast<std::size_t>(copy.x), static_cast<std::size_t>(copy.width));
  }
  buffer->stale = {};
  buffer->busy = true;
  return buffer->buffer;
}

}  // namespace runtime::wayland
