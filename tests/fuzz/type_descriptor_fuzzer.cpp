// Feeds arbitrary bytes to the type descriptor reader; what it accepts must lie
// within the size it states, and clearing and queueing by it must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "runtime/data/ClearByDescriptor.h"
#include "runtime/data/HandleTable.h"
#include "runtime/data/Queues.h"
#include "runtime/data/TypeDescriptor.h"

namespace {

// Records up to this size are also cleared and queued; larger ones only read.
constexpr std::int32_t kMaxExercisedRecord = 1 << 16;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto descriptor = runtime::ReadTypeDescriptor(bytes);
  if (!descriptor) {
    Check(descriptor.error().offset <= size);
    return 0;
  }
  Check(descriptor->record_size >= 0 && descriptor->record_size <= runtime::kMaxDescribedSize);
  Check(static_cast<std::size_t>(descriptor->length) <= size);
  for (std::size_t i = 0; i < descriptor->fields.size(); ++i) {
    const runtime::FieldDescriptor& field = descriptor->fields[i];
    Check(field.number == static_cast<std::int32_t>(i + 1));
    Check(field.offset >= 0 && field.extent >= 0 && field.offset + field.extent <= descriptor->size);
    Check(field.group >= 0 && field.group < field.number);
  }
  if (descriptor->record_size > kMaxExercisedRecord) return 0;

  // Exactly the record's bytes, so that the sanitizers see any write past them.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(descriptor->record_size), 0xAB);
  Check(runtime::ClearDescribed(block.data(), bytes).has_value());

  runtime::HandleTable table;
  runtime::Queues queues(table);
  const auto made = queues.New(bytes);
  Check(made.has_value());
  const runtime::Handle queue = *made;
  Check(queues.Add(queue).has_value());
  Check(queues.Add(queue).has_value());
  std::vector<std::int32_t> keys;
  for (std::size_t i = 0; i < descriptor->fields.size() && i < 4; ++i) keys.push_back(static_cast<std::int32_t>(i + 1));
  keys.push_back(0);
  Check(queues.GetByKey(queue, keys).has_value());
  Check(queues.ErrorCode() == runtime::ErrorNumber::None);
  Check(queues.Delete(queue).has_value());
  Check(queues.Put(queue).has_value());
  Check(queues.ErrorCode() == runtime::ErrorNumber::EntryNotFound);
  Check(queues.Count(queue).value_or(-1) == 1);
  Check(queues.Dispose(queue).has_value());
  return 0;
}
