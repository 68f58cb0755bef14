// Clearing a block of memory field by field, as its type descriptor describes it.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "runtime/data/ClearMode.h"
#include "runtime/data/TypeDescriptor.h"
#include "runtime/error/ErrorReport.h"

namespace runtime {


// Clears `block`, which must hold at least the descriptor's record size. A
// refused descriptor is an error (InvalidTypeDescriptor) and the block is
// left as it was.
std::expected<void, RuntimeError> ClearDescribed(void* block, std::span<const std::uint8_t> descriptor,
                                                 int mode = kClearToZero);

// The fields of a descriptor that clearing touches, worked out once, for a
// queue that clears its buffer again and again. Fields of no bytes and groups
// without such fields are dropped, so that clearing costs time in proportion
// to the bytes described, however many elements a dimensioned group has.
class ClearPlan {
 public:
  explicit ClearPlan(const TypeDescriptor& descriptor);
  void Clear(void* block, int mode = kClearToZero) const;

 private:
  struct Node {
    std::int32_t offset = 0;  // of the first element
    std::int32_t extent = 0;  // leaves: bytes to clear
    std::int32_t size = 0;    // groups: bytes of one element
    std::int64_t elements = 0;  // groups: how many
    std::vector<Node> children;  // empty for a leaf
  };
  static std::size_t Build(const std::vector<FieldDescriptor>& fields, std::size_t index, std::vector<Node>& out);
  static void ClearNodes(std::uint8_t* block, const std::vector<Node>& nodes, std::int64_t shift);

  std::vector<Node> roots_;
};

}  // namespace runtime
