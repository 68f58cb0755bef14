// The neutral accessible tree of the whole program on the headless display, and its actions (no D-Bus).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "resources/ProgramControls.h"
#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/window/Accessible.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using runtime::AccessibleRole;
using runtime::AccessibleState;
using testing_support::HeadlessRuntime;

using windef::kCloseControl;
using windef::kStringControl;
using windef::kByVariable1Control;
using windef::kByVariable2Control;

struct Shown {
  AccessibleRole role;
  std::string name;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::vector<Shown> ShownChildren(const runtime::AccessibleWindow& window) {
  std::vector<Shown> shown;
  for (const auto& node : window.children) shown.push_back({node.role, node.name});
  return shown;
}

class AccessibleTreeTest : public testing::Test {
 protected:
  HeadlessRuntime driver{ProgramResources()};

  runtime::AccessibleApplication Describe() { return driver.Context().DescribeAccessible(); }
  // The region that catches the switch's mouse: the control the switch's node stands for.
  int SwitchId() {
    for (const auto& control : driver.ProgramWindow().Controls()) {
      if (control->Kind() == runtime::ControlKind::Region) return control->Number();
    }
    ADD_FAILURE() << "the program has no switch";
    return 0;
  }
  const runtime::AccessibleNode& Node(const runtime::AccessibleWindow& window, int id) {
    const runtime::AccessibleNode* node = window.Find(id);
    if (!node) throw std::logic_error("no node " + std::to_string(id));
    return *node;
  }
  // Runs `step` once `ready` holds: an action's click comes on a later turn
  // of the loop. Queue it last (it queues itself again until then); the
  // steps after it are queued by `step`. Bounded, so a click that never
  // comes fails instead of hanging.
  void ThenWhen(std::function<bool()> ready, std::function<void()> step, int tries = 2000) {
    driver.Then([this, ready, step, tries] {
      if (ready()) return step();
      if (tries == 0) return ADD_FAILURE() << "the action's click never came";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      driver.MoveMouse({0, 0});  // keeps the display supplied with input
      ThenWhen(ready, step, tries - 1);
    });
  }
  bool MessageOpen() { return !driver.MessageText().empty(); }
};

}  // namespace

TEST_F(AccessibleTreeTest, TheDialogAsAssistiveTechnologySeesIt) {
  driver.Then([&] {
    const runtime::AccessibleApplication app = Describe();
    EXPECT_EQ(app.name, "test");  // the program module's name
    ASSERT_EQ(app.windows.size(), 1u);
    const runtime::AccessibleWindow& dialog = app.windows[0];
    EXPECT_EQ(dialog.role, AccessibleRole::Dialog);
    EXPECT_EQ(dialog.name, "Caption");
    EXPECT_TRUE(dialog.states.Has(AccessibleState::Active));
    EXPECT_EQ(dialog.bounds.width, driver.ProgramWindow().ClientSize().width);

    // The hidden box 3 with its region and image is one toggle button in the box's place.
    const std::vector<Shown> expected{{AccessibleRole::PushButton, "Close"},
                                      {AccessibleRole::Label, "Variable Number 1"},
                                      {AccessibleRole::ToggleButton, "Variable Number 1"},
                                      {AccessibleRole::CheckBox, " Variable Number 2"}};
    EXPECT_EQ(ShownChildren(dialog), expected);

    const runtime::AccessibleNode& toggle = Node(dialog, SwitchId());
    EXPECT_EQ(toggle.labelled_by, kStringControl);
    EXPECT_EQ(Node(dialog, kStringControl).label_for, std::vector<int>{SwitchId()});
    EXPECT_EQ(toggle.bounds, driver.Control(kByVariable1Control).DeviceBounds());
    EXPECT_TRUE(toggle.states.Has(AccessibleState::Focusable));
    EXPECT_TRUE(toggle.states.Has(AccessibleState::Checkable));
    EXPECT_FALSE(toggle.states.Has(AccessibleState::Checked));
    EXPECT_EQ(toggle.actions, std::vector<std::string>{runtime::kClickAction});
    EXPECT_FALSE(Node(dialog, kByVariable2Control).labelled_by) << "a box with its own text names itself";
    EXPECT_TRUE(Node(dialog, kCloseControl).states.Has(AccessibleState::Focused)) << "the first tab stop";
    EXPECT_TRUE(Node(dialog, kStringControl).actions.empty());
    driver.PressKey(runtime::Key::Escape);
  });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
}

// A click on the switch (the person's way) checks it exactly when its
// variable is 1; the message box is an alert named by its text, over the
// dialog, which is no longer active.
TEST_F(AccessibleTreeTest, StatesFollowTheSwitchAndTheMessageBox) {
  driver.Then([&] { driver.ClickControl(SwitchId()); });
  driver.Then([&] {
    const runtime::AccessibleApplication app = Describe();
    ASSERT_EQ(app.windows.size(), 2u);
    const runtime::AccessibleWindow& dialog = app.windows[0];
    const runtime::AccessibleWindow& alert = app.windows[1];
    EXPECT_TRUE(Node(dialog, SwitchId()).states.Has(AccessibleState::Checked));
    EXPECT_FALSE(dialog.states.Has(AccessibleState::Active));
    EXPECT_FALSE(Node(dialog, kCloseControl).states.Has(AccessibleState::Focused)) << "its window is not active";
    EXPECT_EQ(alert.role, AccessibleRole::Alert);
    EXPECT_EQ(alert.name, "Variable 1 = 1");
    EXPECT_TRUE(alert.states.Has(AccessibleState::Active));
    EXPECT_TRUE(alert.states.Has(AccessibleState::Modal));
    const std::vector<Shown> expected{{AccessibleRole::Label, "Variable 1 = 1"}, {AccessibleRole::PushButton, "OK"}};
    ASSERT_EQ(ShownChildren(alert), expected);
    EXPECT_TRUE(alert.children[1].states.Has(AccessibleState::Default));
    EXPECT_TRUE(alert.children[1].states.Has(AccessibleState::Focused));
    driver.ClickMessageOk();
  });
  driver.Then([&] {
    const runtime::AccessibleApplication app = Describe();
    ASSERT_EQ(app.windows.size(), 1u);
    EXPECT_TRUE(app.windows[0].states.Has(AccessibleState::Active));
    EXPECT_TRUE(Node(app.windows[0], SwitchId()).states.Has(AccessibleState::Checked));
    driver.ClickControl(SwitchId());
  });
  driver.Then([&] {
    EXPECT_FALSE(Node(Describe().windows[0], SwitchId()).states.Has(AccessibleState::Checked));
    driver.ClickMessageOk();
  });
  driver.Then([&] { driver.PressKey(runtime::Key::Escape); });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
}

// Once the display tells which window the desktop has made active, that
// alone decides: a dialog the user left for another program is not active
// and its control not focused, until the desktop gives it back.
TEST_F(AccessibleTreeTest, TheDesktopsActivationDecidesWhichWindowIsActive) {
  struct Step {
    runtime::SurfaceId offset;  // from the dialog's surface: 0 the dialog, else another program's window
    bool active;                // the Activation the display sends
    bool dialog_active;         // what the dialog then is
  };
  // Losing a window that was not the active one changes nothing.
  const std::vector<Step> steps{{0, false, false}, {0, true, true}, {100, true, false}, {0, false, false}, {0, true, true}};
  runtime::SurfaceId dialog = 0;
  // Each turn checks what the previous activation did, then sends the next.
  auto check = [&](std::size_t done) {
    const runtime::AccessibleWindow window = Describe().windows[0];
    const bool expected = done == 0 ? true : steps[done - 1].dialog_active;  // before any: the runtime's own idea
    EXPECT_EQ(window.states.Has(AccessibleState::Active), expected) << "after step " << done;
    EXPECT_EQ(Node(window, SwitchId()).states.Has(AccessibleState::Focused), expected) << "after step " << done;
  };
  driver.Then([&] {
    dialog = driver.ProgramWindow().Surface();
    driver.PressKey(runtime::Key::Tab);  // the switch takes the focus
  });
  for (std::size_t i = 0; i <= steps.size(); ++i) {
    driver.Then([&, i] {
      check(i);
      if (i == steps.size()) return driver.PressKey(runtime::Key::Escape);
      runtime::InputEvent input;
      input.type = runtime::InputEvent::Type::Activation;
      input.surface = dialog + steps[i].offset;
      input.active = steps[i].active;
      driver.Display().QueueInput(std::move(input));
    });
  }
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
}

// An action answers at once and clicks on a later turn; it does what a
// click does (the manager toggles the variable and the box reports it).
TEST_F(AccessibleTreeTest, AnActionClicksOnALaterTurn) {
  runtime::Context& context = driver.Context();
  driver.Then([&] {
    const runtime::SurfaceId dialog = driver.ProgramSurface();
    EXPECT_FALSE(context.DoAccessibleAction(dialog, kStringControl, 0)) << "a label has no action";
    EXPECT_FALSE(context.DoAccessibleAction(dialog, SwitchId(), 1)) << "the switch has one action";
    EXPECT_FALSE(context.DoAccessibleAction(dialog + 100, SwitchId(), 0)) << "no such window";
    ASSERT_TRUE(context.DoAccessibleAction(dialog, SwitchId(), 0));
    EXPECT_FALSE(Node(Describe().windows[0], SwitchId()).states.Has(AccessibleState::Checked))
        << "the click waits for the loop";
    EXPECT_EQ(driver.MessageText(), "");
    driver.MoveMouse({0, 0});
    ThenWhen([&] { return MessageOpen(); }, [&, dialog] {
      EXPECT_EQ(driver.MessageText(), "Variable 1 = 1");
      EXPECT_FALSE(context.DoAccessibleAction(dialog, kByVariable2Control, 0)) << "the dialog is under a modal box";
      const runtime::AccessibleWindow alert = Describe().windows.at(1);
      ASSERT_TRUE(context.DoAccessibleAction(alert.surface, alert.children.at(1).id, 0));
      driver.MoveMouse({0, 0});
      ThenWhen([&] { return !MessageOpen(); }, [&] {
        EXPECT_TRUE(context.FocusAccessible(driver.ProgramSurface(), kByVariable2Control));
        EXPECT_FALSE(context.FocusAccessible(driver.ProgramSurface(), kStringControl)) << "a label takes no focus";
        EXPECT_TRUE(Node(Describe().windows[0], kByVariable2Control).states.Has(AccessibleState::Focused));
        driver.PressKey(runtime::Key::Escape);
      });
    });
  });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
}
