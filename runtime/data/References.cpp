// References to one-byte and 32-bit variables, held in the handle table.
#include "runtime/data/References.h"

#include <cstring>
#include <memory>
#include <string>

namespace runtime {
namespace {

// Holds the variable's address, its kind and the storage keeper for an anonymous value. Read and
// Write treat any kind other than kKindUnsigned8 as a 32-bit number; Make admits only kinds 1 and
// 6, and AssignValue uses 6.
class ReferenceObject final : public HandleObject {
 public:
  // Sort() reports this sort; Free and Assign release with the same sort, HandleSort::Reference.
  static constexpr HandleSort kSort = HandleSort::Reference;

  ReferenceObject(void* address, int kind, std::shared_ptr<void> owner)
      : address_(address), kind_(kind), owner_(std::move(owner)) {}
  HandleSort Sort() const override { return kSort; }

  // Another reference to the same variable; an anonymous value stays alive
  // while any reference to it does.
  std::unique_ptr<ReferenceObject> Copy() const { return std::make_unique<ReferenceObject>(address_, kind_, owner_); }

  // memcpy reads through the untyped address without any alignment demand. An unsigned byte widens
  // with no sign, so a byte holding 0xFF reads as 255, not -1.
  std::int64_t Read() const {
    if (kind_ == kKindUnsigned8) {
      std::uint8_t value;
      std::memcpy(&value, address_, sizeof value);
      return value;
    }
    std::int32_t value;
    std::memcpy(&value, address_, sizeof value);
    return value;
  }

  // Keeps only the low bits of `value`, as C++ integer conversion does. For example, 257 written
  // to a one-byte variable stores 1, and 2^32 + 5 written to a 32-bit variable stores 5.
  void Write(std::int64_t value) const {
    if (kind_ == kKindUnsigned8) {
      const auto narrow = static_cast<std::uint8_t>(value);
      std::memcpy(address_, &narrow, sizeof narrow);
    } else {
      const auto narrow = static_cast<std::int32_t>(value);
      std::memcpy(address_, &narrow, sizeof narrow);
    }
  }

 private:
  void* address_;
  int kind_;
  std::shared_ptr<void> owner_;  // the anonymous value's storage; empty for a program variable
};

// Builds the InvalidReference error for a handle that Find or Release rejected, for example
// "FreeReference: handle 7 names no live reference".
std::unexpected<RuntimeError> BadHandle(Handle handle, const char* operation) {
  return std::unexpected(MakeError(ErrorNumber::InvalidReference, {}, std::string(operation) + ": handle " +
                                                                      std::to_string(handle) +
                                                                      " names no live reference"));
}

// The table answers kNullHandle when it cannot issue another handle; that answer becomes a
// SystemResourcesExceeded error instead of a null reference.
std::expected<Handle, RuntimeError> Issue(HandleTable& table, std::unique_ptr<ReferenceObject> object) {
  const Handle handle = table.Issue(std::move(object));
  if (handle == kNullHandle) {
    return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, "the handle table is full"));
  }
  return handle;
}

}  // namespace

std::expected<Handle, RuntimeError> References::Make(void* address, int kind) {
  // The message adds the null-address clause only when the address is null, as in "kind 6 at a
  // null address".
  if (address == nullptr || (kind != kKindUnsigned8 && kind != kKindSigned32)) {
    return std::unexpected(MakeError(ErrorNumber::InvalidReference, {},
                                     "MakeReference: cannot refer to a variable of kind " + std::to_string(kind) +
                                         (address ? "" : " at a null address")));
  }
  // No owner: the reference points into storage it does not keep alive, so the variable must
  // outlive every handle to it.
  return Issue(table_, std::make_unique<ReferenceObject>(address, kind, nullptr));
}

std::expected<void, RuntimeError> References::Free(Handle reference) {
  if (reference == kNullHandle) return {};
  // Release fails for a handle that is not live as a Reference, and the caller then gets an
  // InvalidReference error.
  if (!table_.Release(reference, HandleSort::Reference)) return BadHandle(reference, "FreeReference");
  return {};
}

std::expected<void, RuntimeError> References::Assign(std::uint32_t& slot, Handle reference) {
  // Check both before changing either, so that a bad handle changes nothing
  // and a slot assigned its own handle is copied before it is released.
  const auto* source = table_.Find<ReferenceObject>(reference);
  if (reference != kNullHandle && !source) return BadHandle(reference, "AssignReference");
  if (slot != kNullHandle && !table_.Find<ReferenceObject>(slot)) return BadHandle(slot, "AssignReference");
  // The copy shares the owner, so anonymous storage survives releasing the slot even when
  // `reference` equals `slot`.
  std::unique_ptr<ReferenceObject> copy = source ? source->Copy() : nullptr;
  if (slot != kNullHandle) table_.Release(slot, HandleSort::Reference);
  // The slot is cleared before issuing, so if Issue fails the slot is left null rather than naming
  // the handle just released.
  slot = kNullHandle;
  if (!copy) return {};
  auto issued = Issue(table_, std::move(copy));
  if (!issued) return std::unexpected(issued.error());
  // The slot now holds a handle of its own, distinct from `reference`, so each is freed
  // separately.
  slot = *issued;
  return {};
}

std::expected<void, RuntimeError> References::AssignValue(std::uint32_t& slot, std::int64_t value) {
  if (slot == kNullHandle) {
    // A fresh zeroed 32-bit value is owned by the shared_ptr inside the new reference. For
    // example, AssignValue with a null slot and 300 issues it and then writes 300 through it.
    auto storage = std::make_shared<std::int32_t>(0);
    void* address = storage.get();
    auto issued = Issue(table_, std::make_unique<ReferenceObject>(address, kKindSigned32, std::move(storage)));
    if (!issued) return std::unexpected(issued.error());
    slot = *issued;
  }
  const auto* target = table_.Find<ReferenceObject>(slot);
  // A non-null slot whose handle is stale ends here and nothing is written. A handle issued just
  // above is always found.
  if (!target) return BadHandle(slot, "AssignValue");
  target->Write(value);
  return {};
}

std::expected<int, RuntimeError> References::Compare(const std::uint32_t& slot, std::int64_t value) {
  // A null slot counts as greater than every value.
  if (slot == kNullHandle) return 1;
  const auto* target = table_.Find<ReferenceObject>(slot);
  if (!target) return BadHandle(slot, "CompareValue");
  const std::int64_t held = target->Read();
  // For example, a held 5 against 7 gives -1, and a byte holding 200 against -1 gives 1, since
  // Read never sign-extends a byte.
  return held < value ? -1 : held > value ? 1 : 0;
}

}  // namespace runtime
