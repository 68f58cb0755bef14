// The program as a person uses it: clicks and keys on the headless display.
#include <cstdlib>

#include <gtest/gtest.h>

#include <algorithm>

#include "resources/ProgramControls.h"
#include "app/Quindle.h"
#include "app/ProgramResources.h"
#include "runtime/Runtime.h"
#include "runtime/window/CheckBox.h"
#include "runtime/window/ImageControl.h"
#include "runtime/picture/PictureLoader.h"
#include "runtime/paint/Blend.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using runtime::Key;
using testing_support::HeadlessRuntime;

using windef::kCloseControl;
using windef::kStringControl;
using windef::kByVariable1Control;
using windef::kByVariable2Control;

// The controls that the slider switch made: the region, then the image.
struct Switch {
  runtime::Control* region = nullptr;
  runtime::Control* image = nullptr;
};

Switch FindSwitch(HeadlessRuntime& driver) {
  Switch found;
  for (const auto& control : driver.ProgramWindow().Controls()) {
    if (control->Kind() == runtime::ControlKind::Region) found.region = control.get();
    if (control->Kind() == runtime::ControlKind::Image) found.image = control.get();
  }
  return found;
}

class QuindleTest : public testing::Test {
 protected:
  HeadlessRuntime driver{ProgramResources()};
  std::vector<std::string> messages;

  // A step that notes the open message box's text and presses OK with `key`.
  void ExpectMessageThen(std::string expected, Key key = Key::Enter) {
    driver.Then([this, expected, key] {
      messages.push_back(driver.MessageText());
      EXPECT_EQ(driver.MessageText(), expected);
      driver.PressKeyOnMessage(key);
    });
  }
  void NoMessageThen(std::function<void()> action) {
    driver.Then([this, action] {
      EXPECT_EQ(driver.MessageText(), "");
      action();
    });
  }
  void RunToEnd() {
    driver.Run(Quindle);
    EXPECT_TRUE(driver.Finished()) << "the program did not end by itself after the last step";
  }
};

TEST_F(QuindleTest, OpensWithBothBoxesClearAndNoMessageThenEscapeEnds) {
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "");
    auto& box2 = static_cast<runtime::CheckBox&>(driver.Control(kByVariable2Control));
    EXPECT_FALSE(box2.IsChecked());
    EXPECT_FALSE(driver.Control(kByVariable1Control).IsVisible()) << "the switch stands in box 3's place";
    EXPECT_EQ(driver.Display().Surface(driver.ProgramSurface())->options.title, "Caption");
    driver.PressKey(Key::Escape);
  });
  RunToEnd();
  EXPECT_TRUE(driver.Display().LiveSurfaces().empty());
}

TEST_F(QuindleTest, TheWindowCarriesTheEmbeddedIconFromAfterItsFirstFrame) {
  driver.Then([&] {
    const auto* surface = driver.Display().Surface(driver.ProgramSurface());
    const auto& icon = surface->icon;
    ASSERT_TRUE(icon) << "PROGRAM-ICON_PNG is not embedded or not decoded";
    EXPECT_EQ(surface->presents_before_icon, 1) << "the icon should follow the first frame, not hold it back";
    EXPECT_EQ(icon->Width(), 64);
    EXPECT_EQ(icon->Height(), 64);
    EXPECT_TRUE(std::ranges::any_of(icon->Pixels(), [](runtime::Rgba p) { return p.a == 255; }))
        << "the icon is blank";
    driver.PressKey(Key::Escape);
  });
  RunToEnd();
}

TEST_F(QuindleTest, CheckBoxTwoReportsEachNewValue) {
  NoMessageThen([&] { driver.ClickControl(kByVariable2Control); });
  ExpectMessageThen("Variable 2 = 1");
  NoMessageThen([&] { driver.ClickControl(kByVariable2Control); });
  ExpectMessageThen("Variable 2 = 0");
  NoMessageThen([&] { driver.ClickControl(kCloseControl); });
  RunToEnd();
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(QuindleTest, TheSwitchReportsVariableOneAndShowsItsPicture) {
  auto picture = [this](std::string_view name) {
    return runtime::LoadPicture(name, driver.Context().Modules());
  };
  NoMessageThen([&] {
    Switch s = FindSwitch(driver);
    ASSERT_TRUE(s.region && s.image);
    EXPECT_EQ(s.image->Bounds(), driver.Control(kByVariable1Control).Bounds()) << "the switch lies over box 3";
    EXPECT_EQ(s.region->Bounds(), driver.Control(kByVariable1Control).Bounds());
    EXPECT_TRUE(static_cast<runtime::ImageControl*>(s.image)->Picture() == picture("~Slider-Off.png"));
    driver.ClickAt(s.region->Bounds().Centre());
  });
  ExpectMessageThen("Variable 1 = 1");
  NoMessageThen([&] {
    EXPECT_TRUE(static_cast<runtime::ImageControl*>(FindSwitch(driver).image)->Picture() == picture("~Slider-On.png"));
    driver.ClickAt(FindSwitch(driver).region->Bounds().Centre());
  });
  ExpectMessageThen("Variable 1 = 0");
  NoMessageThen([&] { driver.PressKey(Key::Escape); });
  RunToEnd();
  EXPECT_EQ(messages.size(), 2u) << "one message per click, none for the region's own events";
}

TEST_F(QuindleTest, TheFirstFrameIsTheFinishedWindowWithTheSwitchPixels) {
  driver.Then([&] {
    // The program waits for input for the first time: exactly one frame has
    // been presented, the whole window, and it shows the switch.
    const auto& presented = driver.Display().Surface(driver.ProgramSurface())->presented;
    ASSERT_EQ(presented.size(), 1u) << "a frame was presented before the window was finished";
    EXPECT_EQ(presented[0], driver.ProgramWindow().Frame().Bounds());
    EXPECT_FALSE(driver.Control(kByVariable1Control).IsVisible()) << "the first frame holds no plain check box 3";
    Switch s = FindSwitch(driver);
    auto off = runtime::LoadPicture("~Slider-Off.png", driver.Context().Modules());
    ASSERT_TRUE(off);
    runtime::Rect r = s.image->Bounds();
    int left = (r.Left() + r.Right() - off->Width()) / 2;
    int top = (r.Top() + r.Bottom() - off->Height()) / 2;
    const runtime::Bitmap& frame = driver.ProgramFrame();
    for (int y = 0; y < off->Height(); ++y) {
      for (int x = 0; x < off->Width(); ++x) {
        if (!r.Contains({left + x, top + y})) continue;
        runtime::Rgba expected = runtime::BlendOver(runtime::kWindowFace, off->At(x, y));
        ASSERT_EQ(frame.At(left + x, top + y), expected) << "at picture pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(frame.At(left, top), runtime::kWindowFace) << "the transparent corner shows the face";
    driver.PressKey(Key::Escape);
  });
  RunToEnd();
}

TEST_F(QuindleTest, CloseButtonAndEscapeEndWithoutAMessage) {
  for (bool by_button : {true, false}) {
    HeadlessRuntime local{ProgramResources()};
    local.Then([&] {
      if (by_button) {
        local.ClickControl(kCloseControl);
      } else {
        local.PressKey(Key::Escape);
      }
    });
    local.Run(Quindle);
    EXPECT_TRUE(local.Finished());
    EXPECT_TRUE(local.MessageSurface() == 0);
  }
}

TEST_F(QuindleTest, MessageBoxIsModalAndOnlyOkDismissesIt) {
  NoMessageThen([&] { driver.ClickControl(kByVariable2Control); });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 2 = 1");
    driver.PressKeyOnMessage(Key::Escape);  // does nothing
    driver.SendCloseRequest(driver.MessageSurface());
    driver.ClickControl(kByVariable2Control);             // the program window takes no input
    driver.PressKey(Key::Escape);
  });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 2 = 1") << "still open";
    EXPECT_TRUE(static_cast<runtime::CheckBox&>(driver.Control(kByVariable2Control)).IsChecked());
    // An event posted while the box is open is delivered once it is gone.
    runtime::PostEvent(runtime::Event::Accepted, kByVariable2Control);
    driver.ClickMessageOk();
  });
  ExpectMessageThen("Variable 2 = 1", Key::Space);
  NoMessageThen([&] { driver.PressKey(Key::Escape); });
  RunToEnd();
}

TEST_F(QuindleTest, OtherEventsShowNothing) {
  NoMessageThen([&] {
    driver.ClickControl(kStringControl);
    driver.PressKey(Key::Tab);
    driver.PressKey(Key::Tab, /*shift=*/true);
    runtime::Rect region = FindSwitch(driver).region->Bounds();
    driver.MoveMouse(region.Centre());
    runtime::PostEvent(runtime::Event::Accepted, kCloseControl);
  });
  NoMessageThen([&] { driver.PressKey(Key::Escape); });
  RunToEnd();
}

TEST_F(QuindleTest, KeyboardTogglesTheFocusedCheckBox) {
  // Tab order: Close, the switch (in box 3's place), box 4.
  NoMessageThen([&] {
    driver.PressKey(Key::Tab);
    driver.PressKey(Key::Tab);
    driver.Display().PressKey(driver.ProgramSurface(), Key::Space, false, " ");
  });
  ExpectMessageThen("Variable 2 = 1");
  NoMessageThen([&] {
    EXPECT_EQ(driver.ProgramWindow().Focus(), &driver.Control(kByVariable2Control));
    driver.PressKey(Key::Tab);
    driver.PressKey(Key::Space);  // presses Close
  });
  RunToEnd();
}

// The switch from the keyboard: Tab from Close reaches it (in box 3's place,
// before box 4), it shows the focus mark above its picture, and Space or
// Enter toggle it as a click does; the focus is still on it afterwards.
TEST_F(QuindleTest, TabReachesTheSwitchAndSpaceOrEnterToggleIt) {
  for (Key key : {Key::Space, Key::Enter}) {
    SCOPED_TRACE(key == Key::Space ? "Space" : "Enter");
    HeadlessRuntime local{ProgramResources()};
    std::string message;
    auto on = runtime::LoadPicture("~Slider-On.png", local.Context().Modules());
    local.Then([&] {
      Switch s = FindSwitch(local);
      EXPECT_EQ(local.ProgramWindow().Focus(), &local.Control(kCloseControl));
      EXPECT_EQ(local.ProgramWindow().TabOrder(),
                (std::vector<runtime::Control*>{&local.Control(kCloseControl), s.region, &local.Control(kByVariable2Control)}));
      EXPECT_EQ(local.ProgramFrame().At(s.region->Bounds().x, s.region->Bounds().y), runtime::kWindowFace);
      local.PressKey(Key::Tab);
    });
    local.Then([&] {
      Switch s = FindSwitch(local);
      ASSERT_EQ(local.ProgramWindow().Focus(), s.region);
      // The focus mark's first dot is black, drawn over the picture's corner.
      EXPECT_EQ(local.ProgramFrame().At(s.region->Bounds().x, s.region->Bounds().y), runtime::kWindowText);
      local.PressKey(key);
    });
    local.Then([&] {
      message = local.MessageText();
      EXPECT_TRUE(static_cast<runtime::ImageControl*>(FindSwitch(local).image)->Picture() == on);
      local.PressKeyOnMessage(Key::Enter);
    });
    local.Then([&] {
      EXPECT_EQ(local.ProgramWindow().Focus(), FindSwitch(local).region) << "the focus came back to the switch";
      local.PressKey(Key::Escape);
    });
    local.Run(Quindle);
    EXPECT_TRUE(local.Finished());
    EXPECT_EQ(message, "Variable 1 = 1");
  }
}

// A held Space: one press, any number of auto-repeated presses, one release.
// The control shows pressed while the key is down and toggles once, on the release.
TEST_F(QuindleTest, HoldingSpaceTogglesOnceOnRelease) {
  constexpr int kRepeats = 30;
  struct Case {
    const char* what;
    int tabs;
    std::string message;
  };
  const Case cases[] = {{"check box 4", 2, "Variable 2 = 1"}, {"the switch", 1, "Variable 1 = 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRuntime local{ProgramResources()};
    std::vector<std::string> shown;
    local.Then([&] {
      for (int i = 0; i < c.tabs; ++i) local.PressKey(Key::Tab);
      local.Display().KeyDown(local.ProgramSurface(), Key::Space);
      for (int i = 0; i < kRepeats; ++i) local.Display().KeyDown(local.ProgramSurface(), Key::Space, /*repeat=*/true);
    });
    local.Then([&] {
      EXPECT_EQ(local.MessageText(), "") << "nothing happens until the key comes up";
      if (c.tabs == 2) {
        // The box's face shows the press: the middle of the box, left of the text.
        const runtime::Rect box = local.Control(kByVariable2Control).Bounds();
        const int side = static_cast<runtime::CheckBox&>(local.Control(kByVariable2Control)).BoxSize();
        EXPECT_EQ(local.ProgramFrame().At(box.x + side / 2, box.y + box.height / 2),
                  (runtime::Rgba{0xCC, 0xE4, 0xF7, 0xFF}));
      }
      local.Display().KeyUp(local.ProgramSurface(), Key::Space);
    });
    local.Then([&] {
      shown.push_back(local.MessageText());
      local.PressKeyOnMessage(Key::Enter);
    });
    local.Then([&] {
      shown.push_back(local.MessageText());
      local.PressKey(Key::Escape);
    });
    local.Run(Quindle);
    EXPECT_TRUE(local.Finished());
    EXPECT_EQ(shown, (std::vector<std::string>{c.message, ""})) << "one message, then none";
  }
}

// Enter and Escape act once per press: a held Enter on the message box
// dismisses it, and its repeats do not press the switch, which has the focus
// in the program window.
TEST_F(QuindleTest, RepeatedEnterAfterTheMessageBoxDoesNothingMore) {
  NoMessageThen([&] {
    driver.PressKey(Key::Tab);
    driver.PressKey(Key::Space);
  });
  driver.Then([&] {
    EXPECT_EQ(driver.MessageText(), "Variable 1 = 1");
    driver.Display().KeyDown(driver.MessageSurface(), Key::Enter);
  });
  NoMessageThen([&] {
    // The box has gone; the key is still held over the program window.
    for (int i = 0; i < 5; ++i) driver.Display().KeyDown(driver.ProgramSurface(), Key::Enter, /*repeat=*/true);
    driver.Display().KeyUp(driver.ProgramSurface(), Key::Enter);
  });
  NoMessageThen([&] { driver.PressKey(Key::Escape); });
  RunToEnd();
}

TEST_F(QuindleTest, EnterOnTheFocusedCloseButtonEndsTheProgram) {
  driver.Then([&] {
    EXPECT_EQ(driver.ProgramWindow().Focus(), &driver.Control(kCloseControl));
    driver.PressKey(Key::Enter);
  });
  RunToEnd();
  EXPECT_TRUE(driver.Display().LiveSurfaces().empty());
  EXPECT_TRUE(driver.Errors().empty());
}

// Two monitors side by side: the window is centred in the work area of the
// primary one, or, without a primary, of the one under the pointer (the
// headless pointer rests at the top left corner); never across the seam.
TEST(QuindlePlacementTest, TheWindowIsCentredOnOneMonitor) {
  const runtime::Rect left{0, 0, 1280, 1024}, right{1280, 0, 1280, 1024};
  const runtime::Rect right_less_panel{1280, 0, 1280, 994};
  struct Case {
    const char* what;
    std::vector<runtime::Monitor> monitors;
    runtime::Rect expected_area;
  };
  const Case cases[] = {
      {"the right one primary", {{left, {}, false}, {right, {}, true}}, right},
      {"the left one primary", {{left, {}, true}, {right, {}, false}}, left},
      {"no primary", {{left, {}, false}, {right, {}, false}}, left},
      {"a panel on the primary", {{left, {}, false}, {right, right_less_panel, true}}, right_less_panel},
      {"no monitors: the screen", {}, {0, 0, 2560, 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRuntime local{ProgramResources(), {2560, 1024}};
    local.Display().SetMonitors(c.monitors);
    local.Then([&] {
      const auto area = local.Display().SurfaceArea(local.ProgramSurface());
      ASSERT_TRUE(area);
      EXPECT_EQ(area->Intersected(c.expected_area), *area) << "the window lies wholly inside";
      EXPECT_LE(std::abs(area->Centre().x - c.expected_area.Centre().x), 1);
      EXPECT_LE(std::abs(area->Centre().y - c.expected_area.Centre().y), 1);
      local.PressKey(Key::Escape);
    });
    local.Run(Quindle);
    EXPECT_TRUE(local.Finished());
  }
}

// The message box is centred over its owner where the owner is now, and kept
// inside the owner's monitor when the owner lies near its edge.
TEST(QuindlePlacementTest, TheMessageBoxIsCentredOverItsMovedOwnerInsideItsMonitor) {
  const runtime::Rect left{0, 0, 1280, 1024}, right{1280, 0, 1280, 1024};
  struct Case {
    const char* what;
    runtime::Point owner_at;
    bool centred;  // else pushed back inside the owner's monitor
  };
  const Case cases[] = {
      {"in the middle of the right monitor", {1700, 400}, true},
      {"centred near the left monitor's right edge", {1000, 300}, false},
      {"near the right monitor's bottom", {2000, 960}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRuntime local{ProgramResources(), {2560, 1024}};
    local.Display().SetMonitors({{left, {}, true}, {right, {}, false}});
    local.Then([&] {
      local.Display().MoveSurface(local.ProgramSurface(), c.owner_at);
      local.ClickControl(kByVariable2Control);
    });
    local.Then([&] {
      const auto owner = local.Display().SurfaceArea(local.ProgramSurface());
      const auto box = local.Display().SurfaceArea(local.MessageSurface());
      ASSERT_TRUE(owner && box);
      const runtime::Rect monitor = left.Contains(owner->Centre()) ? left : right;
      EXPECT_EQ(box->Intersected(monitor), *box) << "inside the owner's monitor";
      if (c.centred) {
        EXPECT_EQ(box->x, owner->CentredCorner({box->width, box->height}).x);
        EXPECT_EQ(box->y, owner->CentredCorner({box->width, box->height}).y);
      } else {
        EXPECT_TRUE(box->Left() == monitor.Left() || box->Right() == monitor.Right() ||
                    box->Bottom() == monitor.Bottom())
            << "moved just far enough to lie inside: owner " << owner->x << "," << owner->y << " " << owner->width << "x"
            << owner->height << ", box " << box->x << "," << box->y << " " << box->width << "x" << box->height;
      }
      local.PressKeyOnMessage(Key::Enter);
      local.Then([&] { local.PressKey(Key::Escape); });
    });
    local.Run(Quindle);
    EXPECT_TRUE(local.Finished());
  }
}

}  // namespace
