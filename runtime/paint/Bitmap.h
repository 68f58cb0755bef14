// A rectangle of pixels in the servers' byte order (Color.h): a window's framebuffer or a decoded picture.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "runtime/paint/Color.h"
#include "runtime/paint/Geometry.h"

namespace runtime {

// No bound on an allocation but the memory there is.
inline constexpr std::size_t kNoAllocationLimit = std::numeric_limits<std::size_t>::max();

// Makes the pages of a large block that is about to be written all present
// at once: one call to the kernel instead of a page fault for each page (a
// window's framebuffer is about 160 pages). Only a hint: small blocks are
// left as they are, and where the kernel cannot (before Linux 5.14) the pages
// come by faults as usual.
inline void PrefaultForWriting(void* data, std::size_t bytes) {
  constexpr std::size_t kWorthIt = 256 * 1024;  // below it, the faults cost less than the call
  constexpr int kPopulateWrite = 23;             // MADV_POPULATE_WRITE, which older headers lack
  if (data == nullptr || bytes < kWorthIt) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The whole pages inside the block: those at its ends may hold other blocks.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
}

// The allocator of a bitmap's pixels, which are all written as soon as they are had.
template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    T* pixels = std::allocator<T>().allocate(count);
    PrefaultForWriting(pixels, count * sizeof(T));
    return pixels;
  }
  void deallocate(T* pixels, std::size_t count) noexcept { std::allocator<T>().deallocate(pixels, count); }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) = default;
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Rgba fill = {0, 0, 0, 0})
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

  // A bitmap of `width` x `height`, or nothing when its pixels would take more
  // than `largest_allocation` bytes or the memory cannot be had. Pixels made
  // for a window or a picture come through here, so that running out of
  // memory is an error the caller reports, not an abort.
  static std::optional<Bitmap> Allocate(int width, int height, Rgba fill = {0, 0, 0, 0},
                                        std::size_t largest_allocation = kNoAllocationLimit) {
    const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : 0;
    if (rows != 0 && columns > largest_allocation / sizeof(Rgba) / rows) return std::nullopt;
    try {
      return Bitmap(width, height, fill);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    } catch (const std::length_error&) {
      return std::nullopt;
    }
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size GetSize() const { return {width_, height_}; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  bool IsEmpty() const { return pixels_.empty(); }

  Rgba At(int x, int y) const {
    assert(Bounds().Contains({x, y}) && "pixel outside the bitmap");
    return pixels_[Index(x, y)];
  }
  Rgba& At(int x, int y) {
    assert(Bounds().Contains({x, y}) && "pixel outside the bitmap");
    return pixels_[Index(x, y)];
  }

  std::span<const Rgba> Pixels() const { return pixels_; }
  std::span<Rgba> Pixels() { return pixels_; }
  // One row, left to right.
  std::span<const Rgba> Row(int y) const { return std::span(pixels_).subspan(Index(0, y), width_); }
  std::span<Rgba> Row(int y) { return std::span(pixels_).subspan(Index(0, y), width_); }

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba, PixelAllocator<Rgba>> pixels_;
};

}  // namespace runtime
