// The program's two type descriptors, read by the runtime, against the C++ layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "runtime/system/DataOperations.h"
#include "runtime/data/TypeDescriptor.h"
#include "slider/Descriptors.h"
#include "slider/SwitchRecord.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

// Reads the descriptor back through the runtime's own parser, so that SwitchRecord's layout and
// its descriptor cannot drift apart unnoticed: each field must sit at the struct's offsetof, take
// 4 bytes and come in the listed order.
TEST(Descriptors, SwitchRecordDescriptorMatchesTheStruct) {
  auto read = runtime::ReadTypeDescriptor(kSwitchRecordDescriptor);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(read->length, 60);
  EXPECT_EQ(read->record_size, static_cast<std::int32_t>(sizeof(SwitchRecord)));
  struct Expected { const char* name; std::uint8_t kind; std::size_t offset; };
  const Expected expected[] = {{"DWFEQ", 6, offsetof(SwitchRecord, DWFEQ)},
                               {"DWIMAGEFEQ", 6, offsetof(SwitchRecord, DWIMAGEFEQ)},
                               {"DWREGIONFEQ", 6, offsetof(SwitchRecord, DWREGIONFEQ)},
                               {"THEFIELD", 15, offsetof(SwitchRecord, THEFIELD)}};
  ASSERT_EQ(read->fields.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const runtime::FieldDescriptor& field = read->fields[i];
    // Fields are numbered from 1 in descriptor order, so the i-th expected entry carries number i
    // + 1.
    EXPECT_EQ(field.number, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(field.name, expected[i].name);
    EXPECT_EQ(field.kind, expected[i].kind) << field.name;
    EXPECT_EQ(field.offset, static_cast<std::int32_t>(expected[i].offset)) << field.name;
    EXPECT_EQ(field.size, 4) << field.name;
  }
}

TEST(Descriptors, ManagerDescriptorHoldsEntryqBehindTheIdentityWord) {
  auto read = runtime::ReadTypeDescriptor(kSliderSwitchManagerDescriptor);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(read->length, 25);
  // Eight bytes with one 4-byte field at offset 4 leave bytes 0 to 3 undescribed.
  EXPECT_EQ(read->record_size, 8);
  ASSERT_EQ(read->fields.size(), 1u);
  EXPECT_EQ(read->fields[0].name, "ENTRYQ");
  EXPECT_EQ(read->fields[0].kind, 31);
  EXPECT_EQ(read->fields[0].offset, 4);
  EXPECT_EQ(read->fields[0].size, 4);

  // A runtime with an empty resource list is in place before the descriptor is used to clear
  // memory.
  testing_support::HeadlessRuntime runtime({});
  std::uint32_t object[2] = {0x12345678, 0xDEADBEEF};
  // Only described fields are touched: word 0 keeps its value and word 1, ENTRYQ at offset 4,
  // becomes 0.
  runtime::ClearByDescriptor(object, kSliderSwitchManagerDescriptor);
  EXPECT_EQ(object[0], 0x12345678u) << "the identity word is not described and stays";
  EXPECT_EQ(object[1], 0u) << "ENTRYQ becomes null";
}

}  // namespace
