// Record queues, references and clearing by descriptor, as the program calls them.
//
// What each operation does is said in data/Queues.h and data/References.h.
// Errors that those return are reported here through the one run-time error
// report; the queue error code (ErrorCode) is the program's to check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/data/ClearMode.h"
#include "runtime/data/Handle.h"
#include "runtime/data/VariableKind.h"

namespace runtime {

// Clears `block` field by field as its type descriptor describes it.
void ClearByDescriptor(void* block, std::span<const std::uint8_t> descriptor, int mode = kClearToZero);

// A refused descriptor gives kNullHandle; a bad handle gives nullptr or 0.
Handle NewQueue(std::span<const std::uint8_t> record_descriptor);
void* QueueBuffer(Handle queue);
void ClearQueueBuffer(Handle queue, int mode = kClearToZero);
void AddRecord(Handle queue);
void GetRecordByKey(Handle queue, std::span<const std::int32_t> key_list);
void PutRecord(Handle queue);
std::int32_t RecordCount(Handle queue);
void GetRecordAt(Handle queue, std::int32_t position);
void DeleteRecord(Handle queue);
void DisposeQueue(Handle queue);
// The error code of the last queue operation: 0, 30, 75, 536, 802 or 803.
int ErrorCode();

Handle MakeReference(void* address, int kind);
void FreeReference(Handle reference);
void AssignReference(std::uint32_t& slot, Handle reference);
void AssignValue(std::uint32_t& slot, std::int64_t value);
int CompareValue(const std::uint32_t& slot, std::int64_t value);
// Live reference objects, so that tests can see each was released once.
std::size_t LiveReferenceCount();

}  // namespace runtime
