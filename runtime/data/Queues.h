// Record queues over handles, and the error code of the last queue operation.
//
// A queue holds records laid out by the type descriptor it was made from, and
// one record buffer that the program reads and writes directly (through
// Buffer) between operations. Records stand in the order they were added.
// The current record is the one last added or got; put and delete act on it,
// and a delete leaves none current.
//
// Each operation but Buffer and Count (which change it only for a bad
// handle) sets the error code that ErrorCode() returns: 0 on success, 30
// (EntryNotFound) when a get finds no record, a position is outside
// 1 .. count, or a put or delete has no current record, 75
// (InvalidFieldTypeDescriptor) when a key list names a field past the
// record's fields. These are the program's to check and are not errors. A
// handle that names no live queue (InvalidQueue, error code 803) and a
// descriptor that cannot be read (InvalidTypeDescriptor) are run-time errors,
// returned for the caller to report.
//
// Records hold reference slots as plain handles: adding, getting, putting and
// deleting copy them, and nothing here releases one.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "runtime/data/Handle.h"
#include "runtime/data/HandleTable.h"
#include "runtime/error/ErrorReport.h"

namespace runtime {

class RecordQueue;

class Queues {
 public:
  explicit Queues(HandleTable& table) : table_(table) {}

  // A queue with no records and a cleared buffer.
  std::expected<Handle, RuntimeError> New(std::span<const std::uint8_t> record_descriptor);
  // The record buffer: record size bytes, aligned for any scalar, at the same
  // address for the queue's life.
  std::expected<void*, RuntimeError> Buffer(Handle queue);
  std::expected<void, RuntimeError> ClearBuffer(Handle queue, int mode);
  // The buffer is appended as the new last record, which becomes current.
  std::expected<void, RuntimeError> Add(Handle queue);
  // `key_list` holds field numbers (1 .. field count, sign ignored) ended by
  // 0, of which at most kMaxKeyFields are taken. Finds the first record, in
  // queue order, whose key fields equal the buffer's, copies it into the
  // buffer and makes it current.
  std::expected<void, RuntimeError> GetByKey(Handle queue, std::span<const std::int32_t> key_list);
  // Writes the buffer over the current record.
  std::expected<void, RuntimeError> Put(Handle queue);
  std::expected<std::int32_t, RuntimeError> Count(Handle queue);
  // Copies the record at `position` (1 .. count) into the buffer and makes it current.
  std::expected<void, RuntimeError> GetAt(Handle queue, std::int32_t position);
  // Removes the current record; later records move up one position.
  std::expected<void, RuntimeError> Delete(Handle queue);
  // Frees the queue and its records; releases no reference that they hold.
  // Null does nothing.
  std::expected<void, RuntimeError> Dispose(Handle queue);

  // The error code of the last queue operation: 0, 30, 75, 536, 802 or 803.
  ErrorNumber ErrorCode() const { return last_error_; }

 private:
  std::expected<RecordQueue*, RuntimeError> Find(Handle queue, const char* operation);
  std::unexpected<RuntimeError> Fail(ErrorNumber number, std::string detail);
  std::expected<void, RuntimeError> SetCode(ErrorNumber code);

  HandleTable& table_;
  ErrorNumber last_error_ = ErrorNumber::None;
};

}  // namespace runtime
