// Operations called while no runtime runs: each reports the run-time error that says so, naming itself, and ends the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Runtime.h"
#include "runtime/error/ErrorReport.h"

namespace runtime {
namespace {

struct Call {
  const char* name;  // as the report names it
  std::function<void()> call;
};

// One operation of each kind: data, windows, controls, events, messages.
const Call kCalls[] = {
    {"NewQueue", [] { NewQueue({}); }},
    {"QueueBuffer", [] { QueueBuffer(1); }},
    {"RecordCount", [] { RecordCount(1); }},
    {"ErrorCode", [] { ErrorCode(); }},
    {"ClearByDescriptor", [] {
       std::uint32_t block = 0;
       ClearByDescriptor(&block, {});
     }},
    {"MakeReference", [] {
       std::uint8_t variable = 0;
       MakeReference(&variable, 1);
     }},
    {"CompareValue", [] {
       const std::uint32_t slot = 0;
       CompareValue(slot, 0);
     }},
    {"DeclareWindow", [] { DeclareWindow("A$B", "W", {nullptr}); }},
    {"OpenWindow", [] { OpenWindow(1); }},
    {"ReleaseWindow", [] { ReleaseWindow(1); }},
    {"CreateControl", [] { CreateControl(0, ControlKind::Region); }},
    {"HideControls", [] { HideControls(3); }},
    {"GetProperty", [] { GetProperty(3, Prop::Text); }},
    {"SetProperty", [] { SetProperty(3, Prop::Text, "x"); }},
    {"Accept", [] { Accept(); }},
    {"AcceptedControl", [] { AcceptedControl(); }},
    {"PostEvent", [] { PostEvent(Event::Accepted, 3); }},
    {"ShowMessage", [] { ShowMessage("text"); }},
};

class NoRuntimeTest : public testing::TestWithParam<Call> {};

TEST_P(NoRuntimeTest, ReportsOnceAndEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Call& c = GetParam();
  // The whole of standard error: the report's line, then its detail naming
  // the operation; nothing after it (once), and no crash.
  const std::string expected = "^Run-time error 900: The runtime is not running\n  [^\n]*" + std::string(c.name) +
                               "\\([^\n]*\\) was called with no runtime running[^\n]*\n$";
  EXPECT_EXIT(c.call(), testing::ExitedWithCode(kErrorExitStatus), expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, NoRuntimeTest, testing::ValuesIn(kCalls),
                         [](const testing::TestParamInfo<Call>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runtime
