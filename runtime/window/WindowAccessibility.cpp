// Describing a window's controls as accessible nodes.
#include "runtime/window/WindowAccessibility.h"

#include <algorithm>

#include "runtime/window/Button.h"
#include "runtime/window/CheckBox.h"
#include "runtime/window/Property.h"

namespace runtime {
namespace {

// True only when `inner` is non-empty and lies wholly inside `outer`, since their intersection
// then equals `inner`. A zero-size control never counts as covered.
bool Covers(Rect outer, Rect inner) { return !inner.IsEmpty() && outer.Intersected(inner) == inner; }

// The visible region with Imm on that lies over a hidden check box, if any.
const Control* PresenterOf(const Window& window, const Control& box) {
  // Only a hidden check box can be presented. A visible one is a node of its own, and any other
  // kind is never presented.
  if (box.Kind() != ControlKind::CheckBox || box.IsVisible()) return nullptr;
  // The scan goes in list order, so when several Imm regions cover the same hidden box, the
  // earliest one presents it.
  for (const auto& control : window.Controls()) {
    if (control->Kind() == ControlKind::Region && control->IsVisible() && control->FlagProperty(Prop::Imm) &&
        Covers(control->Bounds(), box.Bounds())) {
      return control.get();
    }
  }
  return nullptr;
}

// The hidden check box that a region presents, if it presents one.
const Control* PresentedBy(const Window& window, const Control& region) {
  for (const auto& control : window.Controls()) {
    // This asks PresenterOf of every control, so it costs the number of controls squared.
    if (PresenterOf(window, *control) == &region) return control.get();
  }
  return nullptr;
}

// An image laid over a presented check box is part of its switch.
bool IsPartOfSwitch(const Window& window, const Control& image) {
  // An image is dropped when its rectangle covers the rectangle of any presented check box. It
  // does not matter whether the image lies under or over the region.
  return std::ranges::any_of(window.Controls(), [&](const auto& control) {
    return PresenterOf(window, *control) && Covers(image.Bounds(), control->Bounds());
  });
}

AccessibleStates CommonStates(const Control& control) {
  AccessibleStates states;
  states.Set(AccessibleState::Enabled, control.IsEnabled());
  // Visible is set unconditionally because NodeFor only returns nodes for visible controls, or for
  // a hidden box through its visible region.
  states.Set(AccessibleState::Visible, true);
  return states;
}

// The node for `control`, placed in the window's order; nothing when it is none.
std::optional<AccessibleNode> NodeFor(const Window& window, const Control& control, bool active) {
  // Nothing is reported focused while the window does not take the keyboard.
  const bool focused = active && window.Focus() == &control;
  AccessibleNode node;
  node.id = control.Number();
  node.bounds = control.DeviceBounds();
  node.name = control.Text();
  node.states = CommonStates(control);
  switch (control.Kind()) {
    case ControlKind::String:
      if (!control.IsVisible()) return std::nullopt;
      node.role = AccessibleRole::Label;
      node.text = control.Text();
      return node;
    case ControlKind::Image:
      if (!control.IsVisible() || IsPartOfSwitch(window, control)) return std::nullopt;
      node.role = AccessibleRole::Image;
      // An image keeps no name, so DescribeWindow never gives it one from a neighbouring label
      // either.
      node.name.clear();
      return node;
    case ControlKind::Button: {
      if (!control.IsVisible()) return std::nullopt;
      node.role = AccessibleRole::PushButton;
      node.actions = {kClickAction};
      node.states.Set(AccessibleState::Focusable).Set(AccessibleState::Focused, focused);
      node.states.Set(AccessibleState::Default, static_cast<const Button&>(control).IsDefault());
      return node;
    }
    case ControlKind::CheckBox: {
      const auto& box = static_cast<const CheckBox&>(control);
      node.states.Set(AccessibleState::Checkable).Set(AccessibleState::Checked, box.IsChecked());
      node.actions = {kClickAction};
      node.states.Set(AccessibleState::Focusable);
      if (control.IsVisible()) {
        node.role = AccessibleRole::CheckBox;
        node.states.Set(AccessibleState::Focused, focused);
        return node;
      }
      // From here the node speaks for the region. Its id is the region's number, so
      // AccessibleTarget resolves a click on it to the region. Its rectangle and enabled state are
      // the region's too.
      const Control* region = PresenterOf(window, control);
      if (!region) return std::nullopt;
      node.role = AccessibleRole::ToggleButton;
      node.id = region->Number();
      node.bounds = region->DeviceBounds();
      // CommonStates replaces the states, so Checkable, Checked and Focusable must be set again.
      node.states = CommonStates(*region);
      node.states.Set(AccessibleState::Checkable).Set(AccessibleState::Checked, box.IsChecked());
      node.states.Set(AccessibleState::Focusable);
      // Focus on either the region or the hidden box counts as focus on the switch.
      node.states.Set(AccessibleState::Focused, active && (window.Focus() == region || window.Focus() == &control));
      return node;
    }
    default:
      // Other kinds, such as an edit field, give no node here.
      return std::nullopt;  // a region that presents nothing catches the mouse only
  }
}

}  // namespace

AccessibleWindow DescribeWindow(const Window& window, Point origin, bool active) {
  AccessibleWindow described;
  described.surface = window.Surface();
  const Size size = window.ClientSize();
  described.bounds = {origin.x, origin.y, size.width, size.height};
  described.states.Set(AccessibleState::Enabled).Set(AccessibleState::Visible).Set(AccessibleState::Active, active);
  // The last control seen that is neither a region nor an image. It is kept even when that control
  // gave no node, such as a hidden static text.
  const Control* previous = nullptr;
  for (const auto& control : window.Controls()) {
    std::optional<AccessibleNode> node = NodeFor(window, *control, active);
    if (node) {
      // Labels and images never borrow a name. Any other node with empty text does.
      const bool nameless = node->name.empty() && node->role != AccessibleRole::Label &&
                            node->role != AccessibleRole::Image;
      // The previous control must be a visible static text, because a hidden one produced no node
      // to point back to.
      if (nameless && previous && previous->Kind() == ControlKind::String && previous->IsVisible()) {
        node->name = previous->Text();
        node->labelled_by = previous->Number();
        // The label's node is already among the children, since it was built earlier in the same
        // order. It learns which node it names.
        for (AccessibleNode& label : described.children) {
          if (label.id == previous->Number()) label.label_for.push_back(node->id);
        }
      }
      described.children.push_back(std::move(*node));
    }
    // A region or image made for a switch is no neighbour in the order.
    if (control->Kind() != ControlKind::Region && control->Kind() != ControlKind::Image) previous = control.get();
  }
  if (window.Kind() == SurfaceKind::MessageBox) {
    // A message box speaks its message: its name is the text it shows.
    described.role = AccessibleRole::Alert;
    described.states.Set(AccessibleState::Modal);
    // The first Label child in window order gives the message. A box with no static text falls
    // back to its title.
    auto text = std::ranges::find(described.children, AccessibleRole::Label, &AccessibleNode::role);
    described.name = text != described.children.end() ? text->text : window.Title();
  } else {
    described.role = AccessibleRole::Dialog;
    described.name = window.Title();
  }
  return described;
}

// A hidden check box fails the visibility test here. Its presented node's id is the region's
// number, so the region is what gets clicked.
Control* AccessibleTarget(const Window& window, int id) {
  Control* control = window.Find(id);
  if (!control || !control->IsVisible() || !control->IsEnabled() || !control->TakesMouse()) return nullptr;
  // A region that presents no check box has no node, so no id may click it.
  if (control->Kind() == ControlKind::Region && !PresentedBy(window, *control)) return nullptr;
  return control;
}

}  // namespace runtime
