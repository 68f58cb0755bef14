// A test build's operator new that can be told to fail: memory running out at a chosen allocation.
#pragma once

#include <cstddef>

namespace failing_allocator {

// Every allocation through operator new from the `nth` one on (counting from
// 1 after this call) throws std::bad_alloc, as on a machine whose memory has
// run out for good; nothrow forms give nullptr.
void FailFrom(std::size_t nth);
// Allocation succeeds again.
void Disarm();
// Whether an allocation has been refused since FailFrom.
bool Refused();

// While one lives, allocations succeed and are not counted: the test's own
// steps are not the code under test.
class Paused {
 public:
  Paused();
  ~Paused();
  Paused(const Paused&) = delete;
  Paused& operator=(const Paused&) = delete;

 private:
  bool was_armed_;
};

}  // namespace failing_allocator
