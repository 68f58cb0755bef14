// The queue of SwitchRecords as the manager uses it: buffer, keyed get by region, release on kill.
#include <gtest/gtest.h>

#include <array>

#include "runtime/system/DataOperations.h"
#include "slider/Descriptors.h"
#include "slider/SwitchRecord.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

// Key arguments for GetRecordByKey: with kRegionKey a lookup matches the record whose DWREGIONFEQ
// equals the buffer's, and the tests expect kFifthField to be refused with error code 75.
constexpr std::int32_t kRegionKey[] = {3, 0};
constexpr std::int32_t kFifthField[] = {5, 0};

// A queue holding one record per one-byte variable, each with a reference of
// its own, added the way the manager adds switches.
class SwitchQueueTest : public ::testing::Test {
 protected:
  // Builds three records, i = 0..2; for i = 1 that is DWFEQ 4, a reference to variables_[1],
  // region 102 and image 103. Clearing the buffer first keeps one record's fields from carrying
  // into the next.
  void SetUp() override {
    queue_ = runtime::NewQueue(kSwitchRecordDescriptor);
    ASSERT_NE(queue_, runtime::kNullHandle);
    for (std::size_t i = 0; i < variables_.size(); ++i) {
      runtime::ClearQueueBuffer(queue_);
      SwitchRecord& record = Buffer();
      record.DWFEQ = static_cast<std::int32_t>(3 + i);
      // The record takes its own reference through AssignReference, so freeing the temporary
      // leaves one live reference per record, the count the first test checks.
      const runtime::Handle temporary = runtime::MakeReference(&variables_[i], runtime::kKindUnsigned8);
      runtime::AssignReference(record.THEFIELD, temporary);
      runtime::FreeReference(temporary);
      record.DWREGIONFEQ = static_cast<std::int32_t>(100 + 2 * i);
      record.DWIMAGEFEQ = static_cast<std::int32_t>(101 + 2 * i);
      runtime::AddRecord(queue_);
    }
  }
  // Any error the runtime reported fails the test, so a test that provokes one on purpose clears
  // it before ending.
  void TearDown() override { EXPECT_TRUE(runtime_.Errors().empty()); }

  SwitchRecord& Buffer() { return *static_cast<SwitchRecord*>(runtime::QueueBuffer(queue_)); }

  // What the manager's Kill does: release each record's reference, last first.
  void Kill() {
    // Positions are 1-based; walking down means deleting a record never moves one not yet visited.
    // A position that fails to load is skipped, and the queue is disposed either way.
    for (std::int32_t position = runtime::RecordCount(queue_); position >= 1; --position) {
      runtime::GetRecordAt(queue_, position);
      if (runtime::ErrorCode() != 0) continue;
      runtime::AssignReference(Buffer().THEFIELD, runtime::kNullHandle);
      runtime::DeleteRecord(queue_);
    }
    runtime::DisposeQueue(queue_);
  }

  testing_support::HeadlessRuntime runtime_{{}};
  // Record 2 designates variables_[1], which starts at 1, so its switch starts on.
  std::array<std::uint8_t, 3> variables_ = {0, 1, 2};
  runtime::Handle queue_ = runtime::kNullHandle;
};

// Clearing zeroes only the buffer's copy; getting record 2 again brings back a reference that
// still writes to variables_[1].
TEST_F(SwitchQueueTest, ClearingTheBufferLeavesStoredReferencesAlone) {
  runtime::ClearQueueBuffer(queue_);
  EXPECT_EQ(Buffer().THEFIELD, 0u);
  EXPECT_EQ(Buffer().DWREGIONFEQ, 0);
  EXPECT_EQ(runtime::LiveReferenceCount(), variables_.size()) << "one per record";
  runtime::GetRecordAt(queue_, 2);
  ASSERT_EQ(runtime::ErrorCode(), 0);
  runtime::AssignValue(Buffer().THEFIELD, 7);
  EXPECT_EQ(variables_[1], 7) << "the stored record still designates its variable";
  Kill();
}

// Region 102 belongs to the record built with i = 1, so the buffer gets DWFEQ 4 and image 103. A
// failed lookup leaves the buffer's other fields as they were.
TEST_F(SwitchQueueTest, RegionKeyFindsItsSwitch) {
  Buffer().DWREGIONFEQ = 102;
  runtime::GetRecordByKey(queue_, kRegionKey);
  ASSERT_EQ(runtime::ErrorCode(), 0);
  EXPECT_EQ(Buffer().DWFEQ, 4);
  EXPECT_EQ(Buffer().DWIMAGEFEQ, 103);

  // A toggle as the manager does it: write through the reference, put back.
  EXPECT_EQ(runtime::CompareValue(Buffer().THEFIELD, 1), 0);
  runtime::AssignValue(Buffer().THEFIELD, 0);
  runtime::PutRecord(queue_);
  EXPECT_EQ(variables_[1], 0);

  const SwitchRecord before = Buffer();
  Buffer().DWREGIONFEQ = 101;  // an image, not a region
  runtime::GetRecordByKey(queue_, kRegionKey);
  EXPECT_EQ(runtime::ErrorCode(), 30);
  EXPECT_EQ(Buffer().DWFEQ, before.DWFEQ);
  EXPECT_EQ(Buffer().THEFIELD, before.THEFIELD);
  EXPECT_EQ(Buffer().DWREGIONFEQ, 101);

  runtime::GetRecordByKey(queue_, kFifthField);
  EXPECT_EQ(runtime::ErrorCode(), 75);
  Kill();
}

// Only the value 1 compares equal to 1; 2, 255 and 0 all count as off.
TEST_F(SwitchQueueTest, ValuesOtherThanOneAreOff) {
  for (std::uint8_t value : {2, 255, 0}) {
    variables_[0] = value;
    runtime::GetRecordAt(queue_, 1);
    EXPECT_NE(runtime::CompareValue(Buffer().THEFIELD, 1), 0) << int{value};
  }
  runtime::AssignValue(Buffer().THEFIELD, 1);
  EXPECT_EQ(variables_[0], 1);
  EXPECT_EQ(runtime::CompareValue(Buffer().THEFIELD, 1), 0);
  Kill();
}

// After Kill the handle is gone, so RecordCount reports one InvalidQueue error, which is cleared
// to let TearDown pass.
TEST_F(SwitchQueueTest, KillReleasesEveryReferenceOnceAndLeavesTheVariables) {
  const auto before = variables_;
  Kill();
  EXPECT_EQ(runtime::LiveReferenceCount(), 0u);
  EXPECT_EQ(variables_, before);
  runtime::RecordCount(queue_);
  ASSERT_EQ(runtime_.Errors().size(), 1u);
  EXPECT_EQ(runtime_.Errors()[0].number, runtime::ErrorNumber::InvalidQueue) << "the queue is gone";
  runtime_.ClearErrors();
}

}  // namespace
