// References: runtime values that designate a variable of a known kind.
//
// A reference names the variable's own storage (no copy); it is reached
// through a 32-bit handle, and a record holds it in a 4-byte slot. Every
// reference is a separate object of the handle table: assigning a reference
// into a slot makes a new one for the slot, so the giver and the slot each
// release their own. A handle that was never issued, is already released, or
// names a queue is a run-time error (InvalidReference) and the operation
// does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>

#include "runtime/data/Handle.h"
#include "runtime/data/HandleTable.h"
#include "runtime/data/VariableKind.h"
#include "runtime/error/ErrorReport.h"

namespace runtime {


class References {
 public:
  explicit References(HandleTable& table) : table_(table) {}

  // A reference to the variable at `address`, of kind 1 or 6; a null address
  // or another kind is an error.
  std::expected<Handle, RuntimeError> Make(void* address, int kind);
  // Releases the reference; the variable is untouched. Null does nothing.
  std::expected<void, RuntimeError> Free(Handle reference);
  // Releases what `slot` held, then stores a new reference of the slot's own
  // to the variable that `reference` designates, or null for kNullHandle.
  std::expected<void, RuntimeError> Assign(std::uint32_t& slot, Handle reference);
  // Stores `value` into the variable that `slot` designates, converted to the
  // variable's type as C++ converts integers (so 257 stored into a one-byte
  // variable is 1). A null slot first gets an anonymous signed 32-bit value
  // of the runtime's own.
  std::expected<void, RuntimeError> AssignValue(std::uint32_t& slot, std::int64_t value);
  // 0 when the designated variable equals `value`; -1 or 1 when it is below
  // or above it, and 1 for a null slot.
  std::expected<int, RuntimeError> Compare(const std::uint32_t& slot, std::int64_t value);

  std::size_t LiveCount() const { return table_.LiveCount(HandleSort::Reference); }

 private:
  HandleTable& table_;
};

}  // namespace runtime
