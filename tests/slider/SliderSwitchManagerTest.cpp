// The slider switch manager, driven through the runtime's real event path.
#include <gtest/gtest.h>

#include <memory>

#include "resources/ProgramControls.h"
#include "resources/DefinitionWriter.h"
#include "app/ProgramResources.h"
#include "resources/ProgramWindow.h"
#include "runtime/Runtime.h"
#include "runtime/picture/PictureLoader.h"
#include "runtime/window/ImageControl.h"
#include "slider/SliderSwitchManager.h"
#include "slider/SwitchRecord.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using runtime::Event::Accepted;
using runtime::Event::MouseUp;

// The kind MakeReference is given for the std::uint8_t variables the switches work on.
constexpr int kUnsignedByte = 1;
using windef::kByVariable1Control;
using windef::kByVariable2Control;
// Control number of the third check box that ThreeBoxDefinition appends.
constexpr int kBox3 = 5;
// Posted by Deliver's idle handler to end its loop; since no control raises it, it cannot be
// confused with a real event.
constexpr int kIdleEvent = 0x7001;  // no control raises it

// One delivered event and its control, compared with == when the tests search or count what
// Deliver returned.
struct Delivered {
  int event;
  int control;
  friend bool operator==(const Delivered&, const Delivered&) = default;
};

// The program's window with a third check box, 5, under the other two.
std::vector<std::byte> ThreeBoxDefinition() {
  windef::Definition definition = windef::ProgramWindowDefinition();
  // DeclareWindow in these tests uses this key, and the fixture stores the definition under the
  // resource name SWITCHES_RSC.
  definition.key = "Test$Switches";
  std::vector<windef::Control>& controls = definition.windows.front().controls;
  // A copy of the last control, so the new box keeps that control's kind and size; only number,
  // label, text and y change.
  windef::Control third = controls.back();
  third.number = kBox3;
  third.label = "?BYVARIABLE3";
  third.text = " Variable Number 3";
  third.position.y = 58;
  controls.push_back(third);
  return windef::WriteDefinition(definition);
}

class SliderSwitchManagerTest : public testing::Test {
 protected:
  SliderSwitchManagerTest() {
    // The resource refers to definition_'s bytes, which the fixture keeps alive as long as the
    // runtime; the program's own resources come in as a second module named "quindle".
    resources_.push_back({"DABDUMP", "SWITCHES_RSC", runtime::kLanguageEnglishUs, definition_});
    runtime_ = std::make_unique<testing_support::HeadlessRuntime>(
        resources_, runtime::Size{1920, 1080}, runtime::kDefaultDpi,
        std::vector<runtime::ModuleDescription>{{"quindle", ProgramResources()}});
    // Points into runtime_, so it is valid only while runtime_ lives.
    display_ = &runtime_->Display();
  }

  // Cleans up whatever a test left open so that the live reference count can be checked at zero;
  // tests that cleaned up themselves set window_ to 0 and Kill nulls ENTRYQ, which skips both
  // steps here.
  ~SliderSwitchManagerTest() override {
    if (window_) {
      runtime::CloseWindow(window_);
      runtime::ReleaseWindow(window_);
    }
    if (manager_.ENTRYQ) manager_.Kill();
    EXPECT_EQ(runtime::LiveReferenceCount(), 0u) << "every reference released once";
    EXPECT_TRUE(runtime_->Errors().empty());
  }

  // Order matters: the manager is constructed and Init creates its queue, the window is declared
  // and opened, and only then are switches added over its check boxes.
  void OpenWithSwitches(std::initializer_list<std::pair<int, std::uint8_t*>> switches) {
    ConstructSliderSwitchManager(manager_);
    // Construction leaves the queue handle null; Init is what creates the queue.
    EXPECT_EQ(manager_.ENTRYQ, runtime::kNullHandle);
    manager_.Init();
    window_ = runtime::DeclareWindow("Test$Switches", "P2$WINDOW", {&v1_, &v2_, &v3_, nullptr});
    runtime::OpenWindow(window_);
    for (auto [control, variable] : switches) {
      runtime::Handle reference = runtime::MakeReference(variable, kUnsignedByte);
      // The manager takes its own reference, so the caller frees its one straight after;
      // KillReleasesEveryReferenceAndLeavesTheVariables counts one live reference per record.
      manager_.AddSwitch(control, reference, 0);
      runtime::FreeReference(reference);
    }
    // Delivers everything opening and adding queued, so a test's later Deliver returns only what
    // its own actions caused.
    Deliver();
  }

  // The switch record for a check box, found by position.
  SwitchRecord RecordFor(int check_box) {
    // Records are numbered 1 to RecordCount; GetRecordAt loads record i into the queue buffer,
    // which is copied out by value before the next record is loaded.
    for (std::int32_t i = 1; i <= runtime::RecordCount(manager_.ENTRYQ); ++i) {
      runtime::GetRecordAt(manager_.ENTRYQ, i);
      auto record = *static_cast<SwitchRecord*>(runtime::QueueBuffer(manager_.ENTRYQ));
      if (record.DWFEQ == check_box) return record;
    }
    // With no match the test fails but gets a zeroed record back, so it runs on to its other
    // checks.
    ADD_FAILURE() << "no switch for " << check_box;
    return {};
  }

  // The image control's Text property holds the picture name, such as "~Slider-On.png".
  std::string PictureOf(int check_box) { return runtime::GetProperty(RecordFor(check_box).DWIMAGEFEQ, runtime::Prop::Text); }

  runtime::Rect RegionOf(int check_box) {
    return runtime_->ProgramWindow().Find(RecordFor(check_box).DWREGIONFEQ)->Bounds();
  }

  // Runs the loop until the input queued so far has become events and all of
  // them are delivered; the manager takes each event first, as the program
  // does. When the loop would wait for more input, the display posts an event
  // of its own that ends the run, and a move on no surface so that it never
  // runs out of input.
  std::vector<Delivered> Deliver() {
    // Replaced on every call; it captures this, which outlives display_ since both the display and
    // the fixture end with the test.
    display_->SetIdleHandler([this] {
      runtime::PostEvent(kIdleEvent, 0);
      runtime::InputEvent nowhere;
      nowhere.type = runtime::InputEvent::Type::MouseMove;
      nowhere.surface = 0;
      display_->QueueInput(nowhere);
    });
    std::vector<Delivered> delivered;
    while (runtime::Accept()) {
      // The manager sees each event before the idle check and before it is recorded, just as in
      // the program's loop.
      manager_.TakeEvent();
      if (runtime::CurrentEvent() == kIdleEvent) break;
      delivered.push_back({runtime::CurrentEvent(), runtime::EventControl()});
      // Lets a test look at state at the moment an event arrives, such as the variable's value
      // when the posted Accepted comes.
      on_deliver_(delivered.back());
    }
    return delivered;
  }

  void Click(runtime::Rect area) {
    // Clicks the area's centre on the first live surface: for {10, 20, 30, 12} the point is (25,
    // 26).
    display_->Click(display_->LiveSurfaces().front(), {area.x + area.width / 2, area.y + area.height / 2});
  }

  std::vector<std::byte> definition_ = ThreeBoxDefinition();
  std::vector<runtime::Resource> resources_;
  runtime::HeadlessDisplay* display_ = nullptr;
  std::unique_ptr<testing_support::HeadlessRuntime> runtime_;
  SliderSwitchManager manager_{};
  runtime::WindowHandle window_ = 0;
  std::uint8_t v1_ = 0, v2_ = 0, v3_ = 0;
  // Does nothing until a test sets it; tests reset it before closing the window.
  std::function<void(const Delivered&)> on_deliver_ = [](const Delivered&) {};
};

// Only the value 1 shows the On picture; 0, 2 and 255 all show Off, and adding the switch never
// rewrites the variable. The image takes the check box's place: the box is hidden and the image
// shown.
TEST_F(SliderSwitchManagerTest, FirstPictureFollowsTheVariableAndLeavesItAlone) {
  struct Case { std::uint8_t value; std::string_view picture; };
  for (Case c : {Case{1, "~Slider-On.png"}, Case{0, "~Slider-Off.png"}, Case{2, "~Slider-Off.png"},
                 Case{255, "~Slider-Off.png"}}) {
    v1_ = c.value;
    ConstructSliderSwitchManager(manager_);
    manager_.Init();
    window_ = runtime::DeclareWindow("Test$Switches", "P2$WINDOW", {&v1_, &v2_, &v3_, nullptr});
    runtime::OpenWindow(window_);
    runtime::Handle reference = runtime::MakeReference(&v1_, kUnsignedByte);
    manager_.AddSwitch(kByVariable1Control, reference, 0);
    runtime::FreeReference(reference);

    EXPECT_EQ(PictureOf(kByVariable1Control), c.picture) << int{c.value};
    EXPECT_EQ(v1_, c.value);
    const auto* image = static_cast<const runtime::ImageControl*>(
        runtime_->ProgramWindow().Find(RecordFor(kByVariable1Control).DWIMAGEFEQ));
    // The image must hold the same picture a fresh load of that name from the runtime's modules
    // gives.
    EXPECT_TRUE(image->Picture() == runtime::LoadPicture(c.picture, runtime_->Context().Modules()));
    EXPECT_FALSE(runtime_->ProgramWindow().Find(kByVariable1Control)->IsVisible());
    EXPECT_TRUE(image->IsVisible());

    runtime::CloseWindow(window_);
    runtime::ReleaseWindow(window_);
    window_ = 0;
    manager_.Kill();
    EXPECT_EQ(manager_.ENTRYQ, runtime::kNullHandle);
  }
}

// A click turns 1 into 0 and every other value, 2 and 255 included, into 1.
TEST_F(SliderSwitchManagerTest, AToggleStoresTheNewValueThenPostsOneAcceptedForTheCheckBox) {
  struct Case { std::uint8_t before, after; std::string_view picture; };
  for (Case c : {Case{1, 0, "~Slider-Off.png"}, Case{0, 1, "~Slider-On.png"}, Case{2, 1, "~Slider-On.png"},
                 Case{255, 1, "~Slider-On.png"}}) {
    v1_ = c.before;
    OpenWithSwitches({{kByVariable1Control, &v1_}});
    int region = RecordFor(kByVariable1Control).DWREGIONFEQ;
    std::vector<int> values_at_accept;
    on_deliver_ = [&](const Delivered& d) {
      if (d == Delivered{Accepted, kByVariable1Control}) values_at_accept.push_back(v1_);
    };
    Click(RegionOf(kByVariable1Control));
    std::vector<Delivered> delivered = Deliver();

    EXPECT_EQ(v1_, c.after) << int{c.before};
    EXPECT_EQ(PictureOf(kByVariable1Control), c.picture);
    // One entry equal to the new value shows the variable was already stored when the single
    // posted Accepted arrived.
    EXPECT_EQ(values_at_accept, std::vector<int>{c.after}) << "exactly one, with the variable changed";
    // The region's own events come first; the posted one waits behind them.
    auto mouse_up = std::ranges::find(delivered, Delivered{MouseUp, region});
    auto own_accept = std::ranges::find(delivered, Delivered{Accepted, region});
    auto posted = std::ranges::find(delivered, Delivered{Accepted, kByVariable1Control});
    ASSERT_NE(posted, delivered.end());
    EXPECT_LT(mouse_up, own_accept);
    EXPECT_LT(own_accept, posted);

    on_deliver_ = [](const Delivered&) {};
    runtime::CloseWindow(window_);
    runtime::ReleaseWindow(window_);
    window_ = 0;
    manager_.Kill();
  }
}

// Only a MouseUp from the manager's own region toggles: other events on the region, a MouseUp from
// the image or from control 0, and a click on a region the manager never made all leave v1_ and
// the picture alone.
TEST_F(SliderSwitchManagerTest, EventsOtherThanMouseUpAndForeignRegionsChangeNothing) {
  OpenWithSwitches({{kByVariable1Control, &v1_}});
  int region = RecordFor(kByVariable1Control).DWREGIONFEQ;
  int image = RecordFor(kByVariable1Control).DWIMAGEFEQ;
  int foreign = runtime::CreateControl(0, runtime::ControlKind::Region);
  for (int property : {runtime::Prop::Xpos, runtime::Prop::Ypos, runtime::Prop::Width, runtime::Prop::Height}) {
    runtime::SetProperty(foreign, property, runtime::GetProperty(kByVariable2Control, property));
  }
  runtime::SetProperty(foreign, runtime::Prop::Imm, 1);
  runtime::UnhideControls(foreign);

  for (int event : {runtime::Event::Accepted, runtime::Event::MouseDown, runtime::Event::MouseMove,
                    runtime::Event::Selected}) {
    runtime::PostEvent(event, region);
  }
  runtime::PostEvent(MouseUp, image);
  runtime::PostEvent(MouseUp, 0);
  Click(runtime_->ProgramWindow().Find(foreign)->Bounds());
  std::vector<Delivered> delivered = Deliver();

  EXPECT_EQ(v1_, 0);
  EXPECT_EQ(PictureOf(kByVariable1Control), "~Slider-Off.png");
  EXPECT_EQ(std::ranges::count(delivered, Delivered{Accepted, kByVariable1Control}), 0);
  // The foreign region's own MouseUp still arrives, so the click did reach it.
  EXPECT_NE(std::ranges::find(delivered, Delivered{MouseUp, foreign}), delivered.end());
}

// A click on box 3's region changes only v3_ and posts Accepted only for box 3; a later click on
// box 1 changes v1_ and leaves v3_ at 1.
TEST_F(SliderSwitchManagerTest, TwoSwitchesToggleIndependently) {
  OpenWithSwitches({{kByVariable1Control, &v1_}, {kBox3, &v3_}});
  Click(RegionOf(kBox3));
  std::vector<Delivered> delivered = Deliver();
  EXPECT_EQ(v1_, 0);
  EXPECT_EQ(v3_, 1);
  EXPECT_EQ(PictureOf(kByVariable1Control), "~Slider-Off.png");
  EXPECT_EQ(PictureOf(kBox3), "~Slider-On.png");
  EXPECT_EQ(std::ranges::count(delivered, Delivered{Accepted, kBox3}), 1);
  EXPECT_EQ(std::ranges::count(delivered, Delivered{Accepted, kByVariable1Control}), 0);

  Click(RegionOf(kByVariable1Control));
  Deliver();
  EXPECT_EQ(v1_, 1);
  EXPECT_EQ(v3_, 1);
}

// Two switches hold two references, none left by the caller; Kill releases both and nulls the
// queue but leaves the values, 1 and 7, as they were.
TEST_F(SliderSwitchManagerTest, KillReleasesEveryReferenceAndLeavesTheVariables) {
  v1_ = 1;
  v3_ = 7;
  OpenWithSwitches({{kByVariable1Control, &v1_}, {kBox3, &v3_}});
  EXPECT_EQ(runtime::LiveReferenceCount(), 2u) << "one per record, none left by the caller";
  runtime::CloseWindow(window_);
  runtime::ReleaseWindow(window_);
  window_ = 0;
  manager_.Kill();
  EXPECT_EQ(manager_.ENTRYQ, runtime::kNullHandle);
  EXPECT_EQ(runtime::LiveReferenceCount(), 0u);
  EXPECT_EQ(v1_, 1);
  EXPECT_EQ(v3_, 7);
}

// With no switches added, Kill still disposes of the queue Init created and nulls its handle.
TEST_F(SliderSwitchManagerTest, KillWithNoSwitchesOnlyDisposesTheQueue) {
  ConstructSliderSwitchManager(manager_);
  manager_.Init();
  EXPECT_NE(manager_.ENTRYQ, runtime::kNullHandle);
  manager_.Kill();
  EXPECT_EQ(manager_.ENTRYQ, runtime::kNullHandle);
}

}  // namespace
