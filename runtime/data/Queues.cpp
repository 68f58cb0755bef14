// The queue operations over handles, and the error code of the last one.
#include "runtime/data/Queues.h"

#include <memory>
#include <string>

#include "runtime/data/RecordQueue.h"

namespace runtime {

// Every run-time error also records its number as the error code, and the returned unexpected
// converts to any of the operations' result types.
std::unexpected<RuntimeError> Queues::Fail(ErrorNumber number, std::string detail) {
  last_error_ = number;
  return std::unexpected(MakeError(number, {}, std::move(detail)));
}

// Codes such as EntryNotFound come back as success here; only ErrorCode() tells them apart.
std::expected<void, RuntimeError> Queues::SetCode(ErrorNumber code) {
  last_error_ = code;
  return {};
}

// A reference's handle fails as well as a stale one, because the table checks the sort; the
// message reads, for example, "AddRecord: handle 5 names no live queue".
std::expected<RecordQueue*, RuntimeError> Queues::Find(Handle queue, const char* operation) {
  if (RecordQueue* found = table_.Find<RecordQueue>(queue)) return found;
  return Fail(ErrorNumber::InvalidQueue,
              std::string(operation) + ": handle " + std::to_string(queue) + " names no live queue");
}

// When the table is full, Issue has already destroyed the new queue. Success sets the code
// directly, because no SetCode is reached.
std::expected<Handle, RuntimeError> Queues::New(std::span<const std::uint8_t> record_descriptor) {
  auto descriptor = ReadTypeDescriptor(record_descriptor);
  if (!descriptor) return Fail(ErrorNumber::InvalidTypeDescriptor, "NewQueue: " + descriptor.error().Message());
  const Handle handle = table_.Issue(std::make_unique<RecordQueue>(std::move(*descriptor)));
  if (handle == kNullHandle) return Fail(ErrorNumber::SystemResourcesExceeded, "NewQueue: the handle table is full");
  last_error_ = ErrorNumber::None;
  return handle;
}

// Success leaves the error code as it was.
std::expected<void*, RuntimeError> Queues::Buffer(Handle queue) {
  auto found = Find(queue, "QueueBuffer");
  if (!found) return std::unexpected(found.error());
  return (*found)->Buffer();
}

// ClearBuffer and Add have no not-found case, so once the handle is found they set the code to
// None.
std::expected<void, RuntimeError> Queues::ClearBuffer(Handle queue, int mode) {
  auto found = Find(queue, "ClearQueueBuffer");
  if (!found) return std::unexpected(found.error());
  (*found)->ClearBuffer(mode);
  return SetCode(ErrorNumber::None);
}

std::expected<void, RuntimeError> Queues::Add(Handle queue) {
  auto found = Find(queue, "AddRecord");
  if (!found) return std::unexpected(found.error());
  (*found)->Add();
  return SetCode(ErrorNumber::None);
}

std::expected<void, RuntimeError> Queues::GetByKey(Handle queue, std::span<const std::int32_t> key_list) {
  auto found = Find(queue, "GetRecordByKey");
  if (!found) return std::unexpected(found.error());
  return SetCode((*found)->GetByKey(key_list));
}

std::expected<void, RuntimeError> Queues::Put(Handle queue) {
  auto found = Find(queue, "PutRecord");
  if (!found) return std::unexpected(found.error());
  return SetCode((*found)->Put());
}

// As with Buffer, a found queue leaves the error code unchanged.
std::expected<std::int32_t, RuntimeError> Queues::Count(Handle queue) {
  auto found = Find(queue, "RecordCount");
  if (!found) return std::unexpected(found.error());
  return (*found)->Count();
}

std::expected<void, RuntimeError> Queues::GetAt(Handle queue, std::int32_t position) {
  auto found = Find(queue, "GetRecordAt");
  if (!found) return std::unexpected(found.error());
  return SetCode((*found)->GetAt(position));
}

std::expected<void, RuntimeError> Queues::Delete(Handle queue) {
  auto found = Find(queue, "DeleteRecord");
  if (!found) return std::unexpected(found.error());
  return SetCode((*found)->Delete());
}

// A null handle returns success before Release is called and leaves the error code unchanged.
std::expected<void, RuntimeError> Queues::Dispose(Handle queue) {
  if (queue == kNullHandle) return {};
  // Release also refuses a reference's handle, so disposing one gives InvalidQueue and the
  // reference stays live.
  if (!table_.Release(queue, HandleSort::Queue)) {
    return Fail(ErrorNumber::InvalidQueue, "DisposeQueue: handle " + std::to_string(queue) + " names no live queue");
  }
  return SetCode(ErrorNumber::None);
}

}  // namespace runtime
