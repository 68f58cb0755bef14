// The runtime context: control numbers, the window's timer, and a display that goes while the loop or a message box waits.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/Runtime.h"
#include "tests/runtime/window/WindowHarness.h"

namespace runtime {
namespace {

using window_testing::CheckBoxRecord;
using window_testing::Delivered;
using window_testing::Harness;
using window_testing::kKey;
using window_testing::kLabel;
using window_testing::WindowRecord;

// The definition already uses the numbers int max and 1. Numbers chosen by counting up from the
// highest would pass the largest int, so created controls must avoid both used numbers and each
// other.
TEST(ContextTest, CreatedControlsGetFreeNumbersEvenBesideTheHighestNumber) {
  constexpr int kHighest = std::numeric_limits<int>::max();
  windef::Control highest = CheckBoxRecord(kHighest, {10, 10, 80, 20}, "last");
  windef::Control first = CheckBoxRecord(1, {10, 40, 80, 20}, "first");
  Harness harness(window_testing::DefinitionBytes(WindowRecord({highest, first})));
  std::uint8_t a = 0, b = 0;
  WindowHandle handle = DeclareWindow(kKey, kLabel, {&a, &b, nullptr});
  OpenWindow(handle);
  ASSERT_TRUE(harness.Errors().empty());
  // Passing 0 lets the runtime pick a free number; a nonzero number that is already in use gets 0
  // back, as the last check shows.
  const int region = CreateControl(0, ControlKind::Region);
  const int image = CreateControl(0, ControlKind::Image);
  for (int number : {region, image}) {
    EXPECT_GT(number, 0);
    EXPECT_NE(number, kHighest);
    EXPECT_NE(number, 1);
  }
  EXPECT_NE(region, image);
  // Each new control must appear in the open window under its returned number, with the kind it
  // was created as.
  EXPECT_EQ(harness.Open(handle).Find(region)->Kind(), ControlKind::Region);
  EXPECT_EQ(harness.Open(handle).Find(image)->Kind(), ControlKind::Image);
  EXPECT_EQ(CreateControl(kHighest, ControlKind::Region), 0) << "a number in use is refused";
}

TEST(ContextTest, AWindowTimerDeliversTimerEventsAndNoTimerNone) {
  for (std::uint32_t timer : {0u, 2u}) {
    SCOPED_TRACE(timer);
    windef::Window record = WindowRecord({CheckBoxRecord(5, {10, 10, 80, 20}, "box")});
    // Each run builds its own harness and window, so the case without a timer and the case with
    // one do not share state.
    record.timer = timer;  // hundredths of a second
    Harness harness(window_testing::DefinitionBytes(record));
    std::uint8_t v = 0;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&v, nullptr});
    OpenWindow(handle);
    int timers = 0;
    // The callback posts CloseWindow on the third timer event, which ends the loop; with no timer,
    // timers stays 0 and only running out of input ends the loop.
    harness.RunLoop([&](const Delivered& d) {
      if (d.event == Event::Timer && ++timers == 3) PostEvent(Event::CloseWindow, 0);
    });
    if (timer == 0) {
      EXPECT_EQ(timers, 0);
      EXPECT_TRUE(harness.Display().RanOutOfInput()) << "without a timer the loop ends when the input does";
    } else {
      EXPECT_EQ(timers, 3) << "the loop ran until the third timer event";
    }
    // Either way the window is closed when the loop returns.
    EXPECT_EQ(harness.OpenOf(handle), nullptr);
  }
}

TEST(ContextTest, ADisplayThatGoesEndsAMessageBoxAndTheLoopTheSameWay) {
  for (bool during_message : {false, true}) {
    SCOPED_TRACE(during_message ? "while a message box is open" : "while the loop waits");
    Harness harness(window_testing::DefinitionBytes(WindowRecord({CheckBoxRecord(5, {10, 10, 80, 20}, "box")})));
    std::uint8_t v = 0;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&v, nullptr});
    OpenWindow(handle);
    // The queued click on box 5 reaches the callback during the loop and opens a message box, so
    // the display runs out while the box waits; without the click the loop itself is waiting.
    if (during_message) harness.Click(handle, 5);
    int shown = -1;
    auto events = harness.RunLoop([&](const Delivered& d) {
      // shown stays -1 unless the box was opened; a box ended by the display going returns 0.
      if (d.accepted == 5) shown = ShowMessage("Variable 1 = 1");
    });
    // The headless display runs out of input: it has gone.
    EXPECT_TRUE(harness.Display().RanOutOfInput());
    if (during_message) {
      EXPECT_EQ(shown, 0) << "the box gave up without OK";
    }
    ASSERT_FALSE(events.empty());
    // In both paths the last delivered event is CloseWindow, the same event a platform close
    // request would give.
    EXPECT_EQ(events.back().event, Event::CloseWindow) << "the window was asked to close, as by the platform";
    EXPECT_EQ(harness.OpenOf(handle), nullptr);
    // No surfaces are left, so both the message box's surface and the window's were released.
    EXPECT_TRUE(harness.Display().LiveSurfaces().empty());
    EXPECT_TRUE(harness.Errors().empty());
  }
}

}  // namespace
}  // namespace runtime
