// The neutral accessible tree: what assistive technology is told about the application, its windows and controls.
//
// The window engine describes itself here in plain values, with no word of
// any accessibility protocol: each open window and each control that a user
// deals with becomes a node with a role, a name, a set of states, its
// rectangle, its actions and its relations. A bridge (runtime/accessibility)
// translates these values for a protocol; it reads a fresh description when
// asked and compares descriptions to learn what changed. Controls that only
// serve another control (the region and image of a slider switch) are not
// nodes of their own: WindowAccessibility folds them into the node they
// present.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Display.h"
#include "runtime/paint/Geometry.h"

namespace runtime {

enum class AccessibleRole { Application, Dialog, Alert, PushButton, Label, CheckBox, ToggleButton, Image };

// States as bits of one set.
enum class AccessibleState : std::uint32_t {
  Active = 1u << 0,     // the window that takes the keyboard
  Modal = 1u << 1,
  Enabled = 1u << 2,    // enabled and sensitive
  Visible = 1u << 3,    // visible and showing
  Focusable = 1u << 4,
  Focused = 1u << 5,
  Checkable = 1u << 6,
  Checked = 1u << 7,
  Default = 1u << 8,    // the button Enter presses
};

class AccessibleStates {
 public:
  constexpr AccessibleStates() = default;
  constexpr bool Has(AccessibleState state) const { return (bits_ & static_cast<std::uint32_t>(state)) != 0; }
  constexpr AccessibleStates& Set(AccessibleState state, bool on = true) {
    if (on) {
      bits_ |= static_cast<std::uint32_t>(state);
    } else {
      bits_ &= ~static_cast<std::uint32_t>(state);
    }
    return *this;
  }
  constexpr std::uint32_t Bits() const { return bits_; }
  friend constexpr bool operator==(AccessibleStates, AccessibleStates) = default;

 private:
  std::uint32_t bits_ = 0;
};

inline constexpr const char* kClickAction = "click";

// A control as assistive technology sees it. `id` is the number of the
// control that acts for the node (for a slider switch, its region); it names
// the node for as long as that control exists.
struct AccessibleNode {
  int id = 0;
  AccessibleRole role = AccessibleRole::Label;
  std::string name;
  AccessibleStates states;
  Rect bounds;                       // in the window's client coordinates, in device pixels (what magnifiers expect)
  std::vector<std::string> actions;  // kClickAction, or none
  std::optional<int> labelled_by;    // the id of the label node that names it
  std::vector<int> label_for;        // the ids of the nodes this label names
  std::string text;                  // a label's text
  friend bool operator==(const AccessibleNode&, const AccessibleNode&) = default;
};

struct AccessibleWindow {
  SurfaceId surface = 0;
  AccessibleRole role = AccessibleRole::Dialog;
  std::string name;
  AccessibleStates states;
  Rect bounds;  // on the screen: the client area where the display shows it
  std::vector<AccessibleNode> children;

  const AccessibleNode* Find(int id) const {
    for (const AccessibleNode& node : children) {
      if (node.id == id) return &node;
    }
    return nullptr;
  }
};

struct AccessibleApplication {
  std::string name;
  std::vector<AccessibleWindow> windows;  // in the order they opened

  const AccessibleWindow* Find(SurfaceId surface) const {
    for (const AccessibleWindow& window : windows) {
      if (window.surface == surface) return &window;
    }
    return nullptr;
  }
};

// What a bridge reads and asks of the runtime.
class AccessibleSource {
 public:
  virtual ~AccessibleSource() = default;
  virtual AccessibleApplication DescribeAccessible() = 0;
  // Asks for action `action` of a node; true when the node has it and can
  // act now. The action itself happens on the loop's next turn, so that the
  // caller gets its answer first (a click may open a modal box).
  virtual bool DoAccessibleAction(SurfaceId surface, int id, int action) = 0;
  // Moves the keyboard focus to a node that can take it; true when it did.
  virtual bool FocusAccessible(SurfaceId surface, int id) = 0;
};

}  // namespace runtime
