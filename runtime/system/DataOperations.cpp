// Record queues, references and clearing: forwarders onto the runtime context.
#include "runtime/system/DataOperations.h"

#include <source_location>

#include "runtime/data/ClearByDescriptor.h"
#include "runtime/system/Context.h"

namespace runtime {
namespace {

// Each passes on where it was called from, so that a call without a runtime
// names the operation.
Context& Ctx(std::source_location caller = std::source_location::current()) { return Context::Current(caller); }
// The default argument std::source_location::current() is evaluated where Q or R is called, so the
// caller's place, not this helper's, reaches Ctx and then Context::Current.
Queues& Q(std::source_location caller = std::source_location::current()) { return Ctx(caller).GetQueues(); }
References& R(std::source_location caller = std::source_location::current()) { return Ctx(caller).GetReferences(); }

}  // namespace

void ClearByDescriptor(void* block, std::span<const std::uint8_t> descriptor, int mode) {
  // ClearDescribed's result goes only to the run-time error report through Reported; nothing is
  // returned to the program.
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(ClearDescribed(block, descriptor, mode)); });
}

Handle NewQueue(std::span<const std::uint8_t> record_descriptor) {
  // Both Reported and Guarded are given kNullHandle as the value to give instead of a handle,
  // which keeps the header's rule that a refused descriptor gives kNullHandle.
  return Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().New(record_descriptor), kNullHandle); }, kNullHandle);
}
void* QueueBuffer(Handle queue) {
  // The explicit void* names the value type, so the nullptr fallback is a void* rather than a
  // std::nullptr_t.
  return Guarded(std::source_location::current(), [&] { return Ctx().Reported<void*>(Q().Buffer(queue), nullptr); });
}
void ClearQueueBuffer(Handle queue, int mode) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().ClearBuffer(queue, mode)); });
}
void AddRecord(Handle queue) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().Add(queue)); });
}
void GetRecordByKey(Handle queue, std::span<const std::int32_t> key_list) {
  // key_list is passed on as a span, so the caller's keys are read during this call only.
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().GetByKey(queue, key_list)); });
}
void PutRecord(Handle queue) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().Put(queue)); });
}
std::int32_t RecordCount(Handle queue) {
  // A bad handle yields 0, the fallback given to Reported.
  return Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().Count(queue), 0); });
}
void GetRecordAt(Handle queue, std::int32_t position) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().GetAt(queue, position)); });
}
void DeleteRecord(Handle queue) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().Delete(queue)); });
}
void DisposeQueue(Handle queue) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(Q().Dispose(queue)); });
}
// Read straight from the queues with neither Guarded nor Reported: the code belongs to the last
// queue operation and is the program's to check, not a run-time error.
int ErrorCode() { return static_cast<int>(Q().ErrorCode()); }

Handle MakeReference(void* address, int kind) {
  return Guarded(std::source_location::current(), [&] { return Ctx().Reported(R().Make(address, kind), kNullHandle); }, kNullHandle);
}
void FreeReference(Handle reference) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(R().Free(reference)); });
}
void AssignReference(std::uint32_t& slot, Handle reference) {
  // The slot is passed by reference, so References writes into the program's own variable.
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(R().Assign(slot, reference)); });
}
void AssignValue(std::uint32_t& slot, std::int64_t value) {
  Guarded(std::source_location::current(), [&] { return Ctx().Reported(R().AssignValue(slot, value)); });
}
int CompareValue(const std::uint32_t& slot, std::int64_t value) {
  // 1 is the fallback given both to Reported and to Guarded, so a failed comparison yields 1.
  return Guarded(std::source_location::current(), [&] { return Ctx().Reported(R().Compare(slot, value), 1); }, 1);
}
// Also unguarded: it reads a count for tests and reports nothing.
std::size_t LiveReferenceCount() { return R().LiveCount(); }

}  // namespace runtime
