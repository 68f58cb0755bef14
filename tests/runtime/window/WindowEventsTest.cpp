// Events from clicks and keys on the headless display, delivered through the program's loop.
#include <gtest/gtest.h>

#include "tests/runtime/window/WindowHarness.h"

namespace runtime {
namespace {

using window_testing::ButtonRecord;
using window_testing::CheckBoxRecord;
using window_testing::Delivered;
using window_testing::Harness;
using window_testing::kKey;
using window_testing::kLabel;
using window_testing::Only;
using window_testing::WindowRecord;
using Type = InputEvent::Type;

// Gathers the control number of each delivered event, in delivery order, so that tests can compare
// a whole sequence of controls against one expected vector.
std::vector<int> Controls(const std::vector<Delivered>& events) {
  std::vector<int> controls;
  for (const Delivered& d : events) controls.push_back(d.control);
  return controls;
}

// Two clicks on the same check box first check it and then uncheck it. The callback reads the
// variable at the moment each Accepted event arrives, so the value must already be stored by then.
// Example, second case: the variable starts at 3, reads 7 after the first click and 3 after the
// second.
TEST(WindowEventsTest, ACheckBoxStoresItsValueBeforeItsAcceptedEvent) {
  struct Case {
    const char* what;
    std::optional<std::string> true_value, false_value;
    std::uint8_t start, checked, unchecked;
  };
  const Case cases[] = {
      {"texts 1 and 0", "1", "0", 0, 1, 0},
      {"texts converted to the byte", "7", "3", 3, 7, 3},
      {"no texts: 1 and 0", std::nullopt, std::nullopt, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The true and false texts are set on the record before it is encoded, so each case opens its
    // own harness and window.
    windef::Control box = CheckBoxRecord(5, {10, 10, 80, 20}, "box");
    box.true_value = c.true_value;
    box.false_value = c.false_value;
    Harness harness(window_testing::DefinitionBytes(WindowRecord({box})));
    std::uint8_t v = c.start;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&v, nullptr});
    OpenWindow(handle);
    harness.Click(handle, 5);
    harness.Click(handle, 5);
    std::vector<std::uint8_t> seen;
    auto events = harness.RunLoop([&](const Delivered& d) {
      if (d.event == Event::Accepted) seen.push_back(v);
    });
    // In each delivered triple, the second field is the clicked control and the third is the
    // accepted control; for a check box both are 5.
    EXPECT_EQ(Only(events, Event::Accepted), (std::vector<Delivered>{{Event::Accepted, 5, 5}, {Event::Accepted, 5, 5}}));
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{c.checked, c.unchecked}));
  }
}

// Both actions end with exactly one CloseWindow event. What differs is who ends the loop: the
// button's close request, or the display running out of queued input.
TEST(WindowEventsTest, AButtonDeliversAcceptedOrPerformsItsStandardAction) {
  for (int action : {windef::kStandardActionNone, windef::kStandardActionClose}) {
    SCOPED_TRACE(action);
    Harness harness(window_testing::DefinitionBytes(WindowRecord({ButtonRecord(8, {10, 10, 80, 24}, action)})));
    WindowHandle handle = DeclareWindow(kKey, kLabel, {nullptr});
    OpenWindow(handle);
    harness.Click(handle, 8);
    auto events = harness.RunLoop();
    auto accepted = Only(events, Event::Accepted);
    auto closes = Only(events, Event::CloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    // The close event carries no accepted control, whichever way the loop ended.
    EXPECT_EQ(closes[0].accepted, 0) << "only event 1 has an accepted control";
    if (action == windef::kStandardActionClose) {
      EXPECT_TRUE(accepted.empty());
      // With the close action, the loop stops before the display runs dry, and no Accepted event
      // is delivered.
      EXPECT_FALSE(harness.Display().RanOutOfInput()) << "the button's close request ended the loop";
    } else {
      EXPECT_EQ(accepted, (std::vector<Delivered>{{Event::Accepted, 8, 8}}));
      EXPECT_TRUE(harness.Display().RanOutOfInput()) << "a button without an action does not close";
    }
    EXPECT_EQ(harness.OpenOf(handle), nullptr) << "the loop's end closed the window";
  }
}

// Enter presses the focused push button; with the focus on anything else, the
// default button (the last one marked default), if there is one.
TEST(WindowEventsTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  // Check box 3 comes first in the record and starts with the focus. One Tab moves the focus to
  // button 1 and two Tabs to button 2. When both buttons are marked default, button 2 answers,
  // because it is the later one. With neither marked and the focus on the check box, Enter accepts
  // nothing.
  constexpr std::uint8_t D = windef::ButtonFlags::Default;
  struct Case {
    std::uint8_t first_flags, second_flags;
    int tabs;  // from check box 3, which has the focus first
    std::vector<int> accepted;
  };
  const Case cases[] = {
      {D, 0, 0, {1}}, {0, D, 0, {2}}, {D, D, 0, {2}}, {0, 0, 0, {}},
      {0, D, 1, {1}},  // button 1 has the focus: it, not the default
      {D, 0, 2, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.first_flags} << ", " << int{c.second_flags} << ", tabs "
                                    << c.tabs);
    Harness harness(window_testing::DefinitionBytes(
        WindowRecord({CheckBoxRecord(3, {10, 50, 80, 20}, "three"), ButtonRecord(1, {10, 10, 80, 24}, 0, c.first_flags),
                      ButtonRecord(2, {100, 10, 80, 24}, 0, c.second_flags)})));
    std::uint8_t v = 0;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&v, nullptr});
    OpenWindow(handle);
    for (int i = 0; i < c.tabs; ++i) harness.Key(handle, Key::Tab);
    harness.Key(handle, Key::Enter);
    EXPECT_EQ(Controls(Only(harness.RunLoop(), Event::Accepted)), c.accepted);
    // In every case the check box's variable stays 0, including when the box itself has the focus.
    EXPECT_EQ(v, 0) << "Enter does not toggle a focused check box";
  }
}

// The window's OpenWindow event is already queued when these are posted. Posts with a fourth
// argument of 0, or none, queue behind it in posting order. Posts with 1 or -1 jump ahead of it,
// and each one ahead goes before those posted ahead earlier, so 103 precedes 102.
TEST(WindowEventsTest, AnEventPostedAheadGoesBeforeTheWaitingOnes) {
  Harness harness(window_testing::DefinitionBytes(WindowRecord({})));
  WindowHandle handle = DeclareWindow(kKey, kLabel, {nullptr});
  OpenWindow(handle);  // the window's opening event is waiting
  PostEvent(100, 1);
  PostEvent(101, 2, 0, 0);
  PostEvent(102, 3, 0, 1);
  PostEvent(103, 4, 0, -1);
  auto events = harness.RunLoop();
  ASSERT_GE(events.size(), 5u);
  std::vector<int> order;
  for (std::size_t i = 0; i < 5; ++i) order.push_back(events[i].event);
  EXPECT_EQ(order, (std::vector<int>{103, 102, Event::OpenWindow, 100, 101}));
  // The second argument to PostEvent becomes the delivered event's control: the first event
  // delivered, 103, reports control 4.
  EXPECT_EQ(events[0].control, 4);
}

// The control that takes a press keeps the mouse: only a release over it clicks it.
TEST(WindowEventsTest, OnlyAPressAndAReleaseOnTheSameCheckBoxToggleIt) {
  struct Case {
    const char* what;
    Point press, release;
    bool toggles_three;
  };
  // These points lie inside box 3 (x 10 to 90, y 10 to 30), inside box 4 (x 100 to 180), and
  // outside both boxes.
  const Point three{50, 20}, four{140, 20}, outside{250, 150};
  const Case cases[] = {
      {"press and release on box 3", three, three, true},
      {"press on box 3, release outside", three, outside, false},
      {"press on box 3, release on box 4", three, four, false},
      {"press outside, release on box 3", outside, three, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness harness(window_testing::DefinitionBytes(
        WindowRecord({CheckBoxRecord(3, {10, 10, 80, 20}, "three"), CheckBoxRecord(4, {100, 10, 80, 20}, "four")})));
    std::uint8_t a = 0, b = 0;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&a, &b, nullptr});
    OpenWindow(handle);
    // Each press and each release is preceded by a move to the same point, so the pointer is
    // already there when the button changes state.
    harness.Mouse(handle, Type::MouseMove, c.press);
    harness.Mouse(handle, Type::MouseDown, c.press);
    harness.Mouse(handle, Type::MouseMove, c.release);
    harness.Mouse(handle, Type::MouseUp, c.release);
    auto events = harness.RunLoop();
    EXPECT_EQ(Only(events, Event::Accepted).size(), c.toggles_three ? 1u : 0u);
    EXPECT_EQ(a, c.toggles_three ? 1 : 0);
    // Box 4 never toggles, even when the release lands on it, because box 4 did not take the
    // press.
    EXPECT_EQ(b, 0);
  }
}

// Tab stops: 1 and 4 and 7; 3 is skipped, 5 hidden, 6 disabled, 2 a string.
windef::Window TabWindow() {
  windef::Control string;
  string.kind = windef::Kind::String;
  string.number = 2;
  string.position = {100, 10, 80, 20};
  string.text = "text";
  windef::Control skipped = CheckBoxRecord(3, {10, 40, 80, 20}, "skip");
  skipped.flags = windef::ControlFlags::Skip;
  windef::Control hidden = CheckBoxRecord(5, {10, 100, 80, 20}, "hidden");
  hidden.flags = windef::ControlFlags::Hide;
  windef::Control disabled = CheckBoxRecord(6, {100, 100, 80, 20}, "disabled");
  disabled.flags = windef::ControlFlags::Disable;
  return WindowRecord({ButtonRecord(1, {10, 10, 80, 20}), string, skipped, CheckBoxRecord(4, {100, 40, 80, 20}, "four"),
                       hidden, disabled, ButtonRecord(7, {10, 150, 80, 24})});
}

// Only 1, 4 and 7 are tab stops, and the focus starts on 1. Three Tabs give 4, 7, 1, and three
// Shift+Tabs walk back through 7, 4, 1. Each focus change delivers one Selected event.
TEST(WindowEventsTest, TabAndShiftTabCycleThroughTheTabStopsOnly) {
  Harness harness(window_testing::DefinitionBytes(TabWindow()));
  std::uint8_t v3 = 0, v4 = 0, v5 = 0, v6 = 0;
  WindowHandle handle = DeclareWindow(kKey, kLabel, {&v3, &v4, &v5, &v6, nullptr});
  OpenWindow(handle);
  EXPECT_EQ(harness.Open(handle).Focus(), &harness.Control(handle, 1)) << "the first tab stop has the focus";
  for (int i = 0; i < 3; ++i) harness.Key(handle, Key::Tab);
  for (int i = 0; i < 3; ++i) harness.Key(handle, Key::Tab, true);
  EXPECT_EQ(Controls(Only(harness.RunLoop(), Event::Selected)), (std::vector<int>{4, 7, 1, 7, 4, 1}));
}

TEST(WindowEventsTest, HiddenAndDisabledControlsAreNotReachedByTheMouse) {
  Harness harness(window_testing::DefinitionBytes(TabWindow()));
  std::uint8_t v3 = 0, v4 = 0, v5 = 0, v6 = 0;
  WindowHandle handle = DeclareWindow(kKey, kLabel, {&v3, &v4, &v5, &v6, nullptr});
  OpenWindow(handle);
  EXPECT_FALSE(harness.Control(handle, 5).IsVisible());
  EXPECT_FALSE(harness.Control(handle, 6).IsEnabled());
  // Clicks on the hidden box 5 and the disabled box 6 deliver nothing. The click on box 3 is
  // accepted but leaves the focus where it was, so the Space that follows presses button 1.
  harness.Click(handle, 5);
  harness.Click(handle, 6);
  harness.Click(handle, 3);  // skipped by Tab, but the mouse still reaches it
  harness.Key(handle, Key::Space);  // the focus stayed on button 1
  auto events = harness.RunLoop();
  EXPECT_EQ(Controls(Only(events, Event::Accepted)), (std::vector<int>{3, 1}));
  EXPECT_EQ(v3, 1);
  EXPECT_EQ(v5, 0);
  EXPECT_EQ(v6, 0);
}

// A region laid over a hidden check box, as the slider switch lays it: made
// last, it stands in the hidden box's place in the tab order, but only as
// a tab stop (Imm on) and only when it lies exactly over it.
TEST(WindowEventsTest, ARegionOverAHiddenControlTakesItsPlaceInTheTabOrder) {
  struct Case {
    const char* what;
    bool imm;
    int offset;
    std::vector<int> order;  // 9 is the region
  };
  const Case cases[] = {
      {"Imm on, exactly over box 3", true, 0, {1, 9, 4}},
      {"Imm off: no tab stop", false, 0, {1, 4}},
      {"Imm on, a pixel aside: its own place, last", true, 1, {1, 4, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness harness(window_testing::DefinitionBytes(WindowRecord(
        {ButtonRecord(1, {10, 10, 80, 24}), CheckBoxRecord(3, {10, 50, 80, 20}, "three"),
         CheckBoxRecord(4, {10, 90, 80, 20}, "four")})));
    std::uint8_t v3 = 0, v4 = 0;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&v3, &v4, nullptr});
    OpenWindow(handle);
    // Box 3 is hidden first. The region is then created last and shown over the same rectangle, so
    // only an exact match of position and size gives it box 3's slot.
    HideControls(3, 0);
    ASSERT_EQ(CreateControl(9, ControlKind::Region, 0, -1), 9);
    // With an offset of 1 the region starts at x 11, so it no longer matches box 3 and keeps its
    // own place at the end of the tab order.
    SetProperty(9, Prop::Xpos, 10 + c.offset);
    SetProperty(9, Prop::Ypos, 50);
    SetProperty(9, Prop::Width, 80);
    SetProperty(9, Prop::Height, 20);
    SetProperty(9, Prop::Imm, c.imm ? 1 : 0);
    UnhideControls(9, 0);
    // Pressing Tab once per stop goes round the cycle once. Example, first case: from 1 the focus
    // moves to 9, then 4, then back to 1.
    for (std::size_t i = 0; i < c.order.size(); ++i) harness.Key(handle, Key::Tab);
    // Tab visits each stop once from the first, the focus as the window opens, and comes back to it.
    std::vector<int> expected(c.order.begin() + 1, c.order.end());
    expected.push_back(c.order.front());
    EXPECT_EQ(Controls(Only(harness.RunLoop(), Event::Selected)), expected);
  }
}

// The keyboard gives a region exactly the events a click gives, in order.
TEST(WindowEventsTest, SpaceOrEnterOnAFocusedRegionGivesTheEventsOfAClick) {
  enum class How { Click, Space, Enter };
  std::vector<std::vector<Delivered>> seen;
  for (How how : {How::Click, How::Space, How::Enter}) {
    // Button 1 is marked default, so Enter on the region also shows that the region, not the
    // default button, takes the key.
    Harness harness(window_testing::DefinitionBytes(WindowRecord({ButtonRecord(1, {10, 10, 80, 24}, 0,
                                                                                windef::ButtonFlags::Default)})));
    WindowHandle handle = DeclareWindow(kKey, kLabel, {nullptr});
    OpenWindow(handle);
    ASSERT_EQ(CreateControl(9, ControlKind::Region, 0, -1), 9);
    SetProperty(9, Prop::Xpos, 10);
    SetProperty(9, Prop::Ypos, 50);
    SetProperty(9, Prop::Width, 60);
    SetProperty(9, Prop::Height, 20);
    SetProperty(9, Prop::Imm, 1);
    UnhideControls(9, 0);
    if (how == How::Click) {
      harness.Click(handle, 9);
    } else {
      // The focus starts on button 1, so a single Tab puts it on the region before the key is
      // pressed.
      harness.Key(handle, Key::Tab);
      harness.Key(handle, how == How::Space ? Key::Space : Key::Enter);
    }
    std::vector<Delivered> events;
    // Only mouse-down, mouse-up and Accepted events are kept. The keyboard routes also deliver
    // Selected events from the Tab, which a click does not.
    for (const Delivered& d : harness.RunLoop()) {
      if (d.event == Event::MouseDown || d.event == Event::MouseUp || d.event == Event::Accepted) events.push_back(d);
    }
    seen.push_back(events);
  }
  // The mouse events carry the region as their control but accept nothing (0). Only the final
  // Accepted event names 9 as the accepted control.
  EXPECT_EQ(seen[0], (std::vector<Delivered>{{Event::MouseDown, 9, 0}, {Event::MouseUp, 9, 0}, {Event::Accepted, 9, 9}}));
  EXPECT_EQ(seen[1], seen[0]) << "Space";
  EXPECT_EQ(seen[2], seen[0]) << "Enter, which does not press the default button";
}

// Space presses on the way down and clicks on the way up; its auto-repeats,
// and a release after the focus moved on, click nothing.
TEST(WindowEventsTest, SpaceClicksTheFocusedCheckBoxOnceWhenItComesUp) {
  using Step = std::function<void(Harness&, WindowHandle)>;
  // These steps drive the display's key-down and key-up directly, instead of going through
  // harness.Key. That lets a case send a down without an up, or mark a down as an auto-repeat.
  auto down = [](bool repeat) {
    return Step([repeat](Harness& h, WindowHandle w) { h.Display().KeyDown(h.Open(w).Surface(), Key::Space, repeat); });
  };
  const Step up = [](Harness& h, WindowHandle w) { h.Display().KeyUp(h.Open(w).Surface(), Key::Space); };
  const Step tab = [](Harness& h, WindowHandle w) { h.Key(w, Key::Tab); };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::uint8_t three, four;
  };
  // Each case's expected values follow from the steps. Two full presses toggle box 3 twice, so it
  // ends back at 0. Repeats without a first real down never press anything. Tab while Space is
  // held moves the focus to box 4, so the release clicks neither box.
  const Case cases[] = {
      {"down and up", {down(false), up}, 1, 0},
      {"down only", {down(false)}, 0, 0},
      {"down, repeats, up", {down(false), down(true), down(true), down(true), up}, 1, 0},
      {"two presses", {down(false), up, down(false), up}, 0, 0},
      {"repeats alone", {down(true), down(true), up}, 0, 0},
      {"Tab while held", {down(false), tab, up}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness harness(window_testing::DefinitionBytes(
        WindowRecord({CheckBoxRecord(3, {10, 10, 80, 20}, "three"), CheckBoxRecord(4, {100, 10, 80, 20}, "four")})));
    std::uint8_t a = 0, b = 0;
    WindowHandle handle = DeclareWindow(kKey, kLabel, {&a, &b, nullptr});
    OpenWindow(handle);
    // All the steps are queued before the loop runs, and the loop then delivers them in order.
    for (const Step& step : c.steps) step(harness, handle);
    harness.RunLoop();
    EXPECT_EQ(a, c.three);
    EXPECT_EQ(b, c.four);
  }
}

}  // namespace
}  // namespace runtime
