// Replaces every form of operator new and delete of the test binary, over malloc and free.
#include "tests/app/FailingAllocator.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace failing_allocator {
namespace {

// Plain globals: operator new may run before and after anything else does.
bool armed = false;
// Set by the first refusal and cleared only by FailFrom, so it reports any refusal since then.
bool refused = false;
// Counts only requests made while armed. Paused and disarmed requests leave it unchanged.
std::size_t counted = 0;
std::size_t fail_from = 0;

// With FailFrom(3), the first two requests pass (counted 1 and 2), and the third and every later
// one are refused. The count keeps rising, so no request passes again until FailFrom or Disarm.
bool MayAllocate() {
  if (!armed) return true;
  if (++counted < fail_from) return true;
  refused = true;
  return false;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (!MayAllocate()) return nullptr;
  // malloc(0) may return nullptr, which would be taken as a refusal and throw. Asking for one byte
  // avoids that.
  if (size == 0) size = 1;
  // Alignments up to max_align_t are already met by malloc. Larger ones go through posix_memalign,
  // and its failure also yields nullptr.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* block = nullptr;
  return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = Allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// The count is reset before arming so that the nth request is counted from 1 after this call.
void FailFrom(std::size_t nth) {
  counted = 0;
  fail_from = nth;
  refused = false;
  armed = true;
}

void Disarm() { armed = false; }

bool Refused() { return refused; }

// Saving and restoring the previous state lets Paused objects nest. Only the outermost restores
// arming.
Paused::Paused() : was_armed_(std::exchange(armed, false)) {}

Paused::~Paused() { armed = was_armed_; }

}  // namespace failing_allocator

using failing_allocator::Allocate;
using failing_allocator::AllocateOrThrow;

// Plain forms ask for this alignment so Allocate takes the malloc path.
constexpr std::size_t kPlain = alignof(std::max_align_t);

// The throwing forms turn any nullptr, refused or failed, into std::bad_alloc.
void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
// The nothrow forms give nullptr on refusal instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(align));
}

// Every block here comes from malloc or posix_memalign, both released by free, so the size and
// alignment arguments are ignored.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
