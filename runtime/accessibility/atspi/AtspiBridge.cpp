// Comparing descriptions of the accessible tree and emitting AT-SPI2's events for the differences.
#include "runtime/accessibility/atspi/AtspiBridge.h"

#include <utility>

#include "runtime/accessibility/atspi/AtspiConstants.h"
#include "runtime/paint/Windows1252.h"

namespace runtime::atspi {
namespace {

// The three signal interfaces; every event this bridge sends goes out on one of them.
constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";
constexpr const char* kEventWindow = "org.a11y.atspi.Event.Window";
constexpr const char* kEventFocus = "org.a11y.atspi.Event.Focus";

// A window is addressed by its surface with id 0, and a control by its surface and its node id.
ObjectRef WindowRef(SurfaceId surface) { return {ObjectRef::Kind::Window, surface, 0}; }
ObjectRef NodeRef(SurfaceId surface, int id) { return {ObjectRef::Kind::Control, surface, id}; }

}  // namespace

// sd_bus_ref takes the bridge's own reference to the bus, and the destructor releases it last.
AtspiBridge::AtspiBridge(sd_bus* bus, AccessibleSource& source) : bus_(sd_bus_ref(bus)), source_(source) {}

AtspiBridge::~AtspiBridge() {
  // The registration slots are dropped before the bus reference, and each slot is set to the
  // nullptr that sd_bus_slot_unref returns.
  for (sd_bus_slot*& slot : slots_) slot = sd_bus_slot_unref(slot);
  sd_bus_unref(bus_);
}

// RegisterObjects fills slots_ with the registrations that the destructor later releases; its
// result is returned unchanged.
int AtspiBridge::Register() { return RegisterObjects(bus_, *this, slots_); }

void AtspiBridge::SetDesktop(std::string name, std::string path) {
  desktop_name_ = std::move(name);
  desktop_path_ = std::move(path);
}

// Every event has the same body: a detail, two numbers, a value and a
// dictionary of properties (sent empty).
void AtspiBridge::EmitObject(const ObjectRef& object, const char* interface, const char* member,
                             const std::string& detail, int detail1, const std::string* text) {
  const std::string path = PathOf(object);
  sd_bus_message* signal = nullptr;
  if (sd_bus_message_new_signal(bus_, &signal, path.c_str(), interface, member) < 0) return;
  // With text, the value is a string variant; otherwise it is the integer 0. The 0 in the next
  // append is the element count of the empty dictionary. If the signal cannot be created or
  // filled, nothing is sent and nothing is reported.
  const int appended = text ? sd_bus_message_append(signal, "siiv", detail.c_str(), detail1, 0, "s", text->c_str())
                            : sd_bus_message_append(signal, "siiv", detail.c_str(), detail1, 0, "i", 0);
  if (appended >= 0 &&
      sd_bus_message_append(signal, "a{sv}", 0) >= 0) {
    (void)sd_bus_send(bus_, signal, nullptr);
  }
  sd_bus_message_unref(signal);
}

void AtspiBridge::EmitChildrenChanged(const ObjectRef& parent, bool added, int index, const ObjectRef& child) {
  const std::string path = PathOf(parent);
  const std::string child_path = PathOf(child);
  const char* name = nullptr;
  // The value names the child as (this connection's unique name, child path). Without a unique
  // name, no signal is sent.
  if (sd_bus_get_unique_name(bus_, &name) < 0) return;
  sd_bus_message* signal = nullptr;
  if (sd_bus_message_new_signal(bus_, &signal, path.c_str(), kEventObject, "ChildrenChanged") < 0) return;
  if (sd_bus_message_append(signal, "siiv", added ? "add" : "remove", index, 0, "(so)", name, child_path.c_str()) >=
          0 &&
      sd_bus_message_append(signal, "a{sv}", 0) >= 0) {
    (void)sd_bus_send(bus_, signal, nullptr);
  }
  sd_bus_message_unref(signal);
}

void AtspiBridge::EmitStates(const ObjectRef& object, AccessibleStates before, AccessibleStates after) {
  // Events come only from states listed in kEventStates that differ between before and after.
  // Gaining focus goes through EmitFocus instead of a plain StateChanged, while losing focus is a
  // StateChanged with 0. A window that gains or loses Active also gets a Window Activate or
  // Deactivate after its StateChanged.
  for (const NamedState& named : kEventStates) {
    const bool was = before.Has(named.state);
    const bool is = after.Has(named.state);
    if (was == is) continue;
    if (named.state == AccessibleState::Focused && is) {
      EmitFocus(object);
      continue;
    }
    EmitObject(object, kEventObject, "StateChanged", std::string(named.name), is ? 1 : 0);
    if (named.state == AccessibleState::Active && object.kind == ObjectRef::Kind::Window) {
      EmitObject(object, kEventWindow, is ? "Activate" : "Deactivate", "", 0);
    }
  }
}

void AtspiBridge::EmitFocus(const ObjectRef& object) {
  EmitObject(object, kEventObject, "StateChanged", "focused", 1);
  // The focused StateChanged is sent first, then the Focus event.
  EmitObject(object, kEventFocus, "Focus", "", 0);
}

void AtspiBridge::UpdateWindow(const AccessibleWindow* before, const AccessibleWindow& after) {
  const ObjectRef window = WindowRef(after.surface);
  // A window the desktop has just activated is told first, then the control
  // that has its keyboard focus, so that a screen reader says where the user
  // has arrived (back from another window, or from a message box).
  const bool activated =
      before && !before->states.Has(AccessibleState::Active) && after.states.Has(AccessibleState::Active);
  // before is nullptr for a window Update has just added. In that case no name, removal or
  // addition events are sent here, and only new controls that are focused emit anything.
  if (activated) EmitStates(window, before->states, after.states);
  if (before) {
    if (before->name != after.name) {
      const std::string name = Windows1252ToUtf8(after.name);
      EmitObject(window, kEventObject, "PropertyChange", "accessible-name", 0, &name);
    }
    // Nodes gone first, from the back, so that each index is right when sent.
    for (int index = static_cast<int>(before->children.size()) - 1; index >= 0; --index) {
      const AccessibleNode& node = before->children[static_cast<std::size_t>(index)];
      if (!after.Find(node.id)) EmitChildrenChanged(window, false, index, NodeRef(after.surface, node.id));
    }
  }
  for (std::size_t index = 0; index < after.children.size(); ++index) {
    const AccessibleNode& node = after.children[index];
    const AccessibleNode* old = before ? before->Find(node.id) : nullptr;
    const ObjectRef object = NodeRef(after.surface, node.id);
    if (!old) {
      // Additions carry their index in after, the list as it now stands.
      if (before) EmitChildrenChanged(window, true, static_cast<int>(index), object);
      if (node.states.Has(AccessibleState::Focused)) EmitStates(object, {}, node.states);
      continue;
    }
    if (old->name != node.name) {
      const std::string name = Windows1252ToUtf8(node.name);
      EmitObject(object, kEventObject, "PropertyChange", "accessible-name", 0, &name);
    }
    EmitStates(object, old->states, node.states);
    // When the window has just been activated and focus stayed on the same control, EmitStates
    // sees no change, so focus is announced again here.
    if (activated && old->states.Has(AccessibleState::Focused) && node.states.Has(AccessibleState::Focused)) {
      EmitFocus(object);
    }
  }
  // Without an activation, the window's own state changes are sent after its children's.
  if (before && !activated) EmitStates(window, before->states, after.states);
}

void AtspiBridge::Announce() {
  // On the first description there are no removal, addition or create events. Each active window
  // is given a set holding only Active, so it gets StateChanged and Window Activate, and then each
  // focused control in it gets focus.
  last_ = source_.DescribeAccessible();
  described_ = true;
  for (const AccessibleWindow& window : last_.windows) {
    if (!window.states.Has(AccessibleState::Active)) continue;
    EmitStates(WindowRef(window.surface), {}, AccessibleStates{}.Set(AccessibleState::Active));
    for (const AccessibleNode& node : window.children) {
      if (node.states.Has(AccessibleState::Focused)) EmitFocus(NodeRef(window.surface, node.id));
    }
  }
}

void AtspiBridge::Update() {
  if (!described_) {
    Announce();
    return;
  }
  // Each later call compares a new description against last_, then replaces last_ with it.
  AccessibleApplication now = source_.DescribeAccessible();
  const ObjectRef root{};
  // Gone windows are walked from the back, for the same index reason as controls. Each sends
  // defunct, then Destroy, then the root's ChildrenChanged with its old index.
  for (int index = static_cast<int>(last_.windows.size()) - 1; index >= 0; --index) {
    const AccessibleWindow& window = last_.windows[static_cast<std::size_t>(index)];
    if (now.Find(window.surface)) continue;
    EmitObject(WindowRef(window.surface), kEventObject, "StateChanged", "defunct", 1);
    EmitObject(WindowRef(window.surface), kEventWindow, "Destroy", "", 0);
    EmitChildrenChanged(root, false, index, WindowRef(window.surface));
  }
  for (std::size_t index = 0; index < now.windows.size(); ++index) {
    const AccessibleWindow& window = now.windows[index];
    const AccessibleWindow* before = last_.Find(window.surface);
    if (!before) {
      EmitChildrenChanged(root, true, static_cast<int>(index), WindowRef(window.surface));
      EmitObject(WindowRef(window.surface), kEventWindow, "Create", "", 0);
      // A new window first gets its add event and Create. If it is active, every event state it
      // has is sent as gained. UpdateWindow, called with before nullptr, then emits the states of
      // its focused controls.
      if (window.states.Has(AccessibleState::Active)) EmitStates(WindowRef(window.surface), {}, window.states);
    }
    UpdateWindow(before, window);
  }
  last_ = std::move(now);
}

}  // namespace runtime::atspi
