// Memory that runs out while the user toggles the switch: error 536 and exit status 3, never an abort.
//
// The program runs on the headless display up to its first toggle. For each
// n, a child process made there clicks the switch with every allocation from
// its nth on refused, and goes on to dismiss the message box; the parent
// reads what the child wrote on standard error and how it ended. This walks
// every allocation a toggle makes, until a child gets through the toggle
// without reaching its nth.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/error/ErrorReport.h"
#include "runtime/window/ControlKind.h"
#include "tests/app/FailingAllocator.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using testing_support::HeadlessRuntime;

// How a child ended besides the report's kErrorExitStatus.
constexpr int kToggleDone = 10;          // the toggle never reached its nth allocation
constexpr int kRefusedUnreported = 11;   // an allocation was refused and nothing was reported
constexpr int kProgramEnded = 12;        // the program returned in the middle of the toggle
constexpr unsigned kChildSeconds = 60;   // a child that hangs is killed
constexpr std::size_t kMostAllocations = 100000;
constexpr int kMostBoxes = 4;

struct ChildEnd {
  int status = 0;
  std::string errors;  // what it wrote on standard error
};

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

int FindSwitchRegion(HeadlessRuntime& driver) {
  for (const auto& control : driver.ProgramWindow().Controls()) {
    if (control->Kind() == runtime::ControlKind::Region) return control->Number();
  }
  return 0;
}

// In the child: dismisses what boxes are open, then ends with how the toggle went.
void Finish(HeadlessRuntime& driver, int boxes) {
  failing_allocator::Paused paused;
  if (driver.Context().ModalWindow() != nullptr && boxes < kMostBoxes) {
    driver.PressKeyOnMessage(runtime::Key::Enter);
    driver.Then([&driver, boxes] { Finish(driver, boxes + 1); });
    return;
  }
  std::exit(failing_allocator::Refused() ? kRefusedUnreported : kToggleDone);
}

// Forks; the child toggles with allocations refused from the nth on and
// returns into the program, the parent waits for it.
ChildEnd ToggleFailingFrom(HeadlessRuntime& driver, std::size_t nth, bool& in_child) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) ADD_FAILURE() << "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    in_child = true;
    alarm(kChildSeconds);
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    // The report as the program has it: standard error, a box, the exit status.
    driver.Context().Errors().ExchangeHook(nullptr);
    driver.Context().PresentErrorsInMessageBox();
    driver.ClickControl(FindSwitchRegion(driver));
    driver.Then([&driver] { Finish(driver, 0); });
    failing_allocator::FailFrom(nth);
    return {};
  }
  close(pipe_ends[1]);
  ChildEnd end;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) end.errors.append(buffer, got);
  close(pipe_ends[0]);
  waitpid(child, &end.status, 0);
  return end;
}

TEST(MemoryExhaustionTest, EveryAllocationOfAToggleRefusedIsError536AndExitStatus3) {
  HeadlessRuntime driver{ProgramResources()};
  bool in_child = false;
  std::size_t refusals = 0;
  driver.Then([&] {
    for (std::size_t nth = 1; nth <= kMostAllocations; ++nth) {
      const ChildEnd end = ToggleFailingFrom(driver, nth, in_child);
      if (in_child) return;
      if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kToggleDone) break;
      ++refusals;
      ASSERT_TRUE(WIFEXITED(end.status))
          << "allocation " << nth << " refused: signal " << WTERMSIG(end.status) << "\n" << end.errors;
      ASSERT_EQ(WEXITSTATUS(end.status), runtime::kErrorExitStatus)
          << "allocation " << nth << " refused (" << kRefusedUnreported << ": not reported, " << kProgramEnded
          << ": the program ended)\n" << end.errors;
      ASSERT_EQ(CountOf(end.errors, "Run-time error"), 1) << "allocation " << nth << "\n" << end.errors;
      ASSERT_EQ(CountOf(end.errors, "Run-time error 536: System resources exceeded\n"), 1)
          << "allocation " << nth << "\n" << end.errors;
    }
    driver.PressKey(runtime::Key::Escape);
  });
  driver.Run(Quindle);
  if (in_child) std::exit(kProgramEnded);
  RecordProperty("allocations_refused", static_cast<int>(refusals));
  EXPECT_GT(refusals, 0U) << "the toggle allocated nothing";
  EXPECT_LT(refusals, kMostAllocations) << "the toggle never got through";
  EXPECT_TRUE(driver.Finished());
}

}  // namespace
