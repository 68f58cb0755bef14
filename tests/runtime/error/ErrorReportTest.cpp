// The error report's texts, its hook, and the default report that ends the process.
#include <gtest/gtest.h>

#include "runtime/error/ErrorReport.h"

#include <new>
#include <vector>

namespace runtime {
namespace {

// Internal errors show a two-digit number, then the module after " : "; an error with its own
// message and an empty module gives the message alone.
TEST(ErrorReport, TextIsTheMessageThenTheModule) {
  EXPECT_EQ(ErrorText(ErrorNumber::WindowRecordNotFound, "WSLDIAL"), "Internal error 02 : WSLDIAL");
  EXPECT_EQ(ErrorText(ErrorNumber::VariableListExhausted, "CTLUSE"), "Internal error 01 : CTLUSE");
  EXPECT_EQ(ErrorText(ErrorNumber::WindowAlreadyOpen, ""), "Window is already open");
}

TEST(ErrorReport, HookReceivesTheReportAndIsRemovedWithItsScope) {
  std::vector<RuntimeError> seen;
  ErrorReport report;
  {
    ScopedErrorHook hook(report, [&](const RuntimeError& e) { seen.push_back(e); });
    // The detail reaches the hook as its own field and is not part of the text.
    report.Report(ErrorNumber::WindowRecordNotFound, "WSLDIAL", "no record");
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].number, ErrorNumber::WindowRecordNotFound);
  EXPECT_EQ(seen[0].text, "Internal error 02 : WSLDIAL");
  EXPECT_EQ(seen[0].detail, "no record");
}

TEST(ErrorReportDeathTest, WithoutAHookTheTextGoesToStandardErrorAndTheProcessEnds) {
  // The threadsafe style runs the death test in a freshly started copy of the test binary rather
  // than a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ErrorReport report;
  EXPECT_EXIT(report.Report(ErrorNumber::WindowAlreadyOpen), testing::ExitedWithCode(kErrorExitStatus),
              "Run-time error 535: Window is already open");
}

TEST(ErrorReport, MemoryRunningOutIsError536ToTheHookAndOnStandardErrorWithoutOne) {
  ErrorReport report;
  std::vector<RuntimeError> seen;
  {
    ScopedErrorHook hook(report, [&](const RuntimeError& e) { seen.push_back(e); });
    report.ReportExhausted();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].number, ErrorNumber::SystemResourcesExceeded);
  EXPECT_EQ(seen[0].text, "System resources exceeded");

  // The hook left with its scope, so this report goes to the presenter, which throws bad_alloc;
  // the anchored pattern requires standard error to hold just the one line.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A presenter that runs out too adds nothing: the line is the whole report.
  report.SetPresenter([](std::string_view) { throw std::bad_alloc(); });
  EXPECT_EXIT(report.ReportExhausted(), testing::ExitedWithCode(kErrorExitStatus),
              "^Run-time error 536: System resources exceeded\n$");
}

}  // namespace
}  // namespace runtime
