// Translating the neutral roles and states to AT-SPI2's numbers.
#include "runtime/accessibility/atspi/AtspiConstants.h"

namespace runtime::atspi {

// Each neutral role maps to one AtspiRole number; a value outside the listed roles falls through
// the switch and gets 0.
std::uint32_t RoleNumber(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Application: return kRoleApplication;
    case AccessibleRole::Dialog: return kRoleDialog;
    case AccessibleRole::Alert: return kRoleAlert;
    case AccessibleRole::PushButton: return kRolePushButton;
    case AccessibleRole::Label: return kRoleLabel;
    case AccessibleRole::CheckBox: return kRoleCheckBox;
    case AccessibleRole::ToggleButton: return kRoleToggleButton;
    case AccessibleRole::Image: return kRoleImage;
  }
  return 0;
}

// These are the English role names, matching RoleNumber case by case; a value outside them reads
// "unknown".
std::string_view RoleName(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Application: return "application";
    case AccessibleRole::Dialog: return "dialog";
    case AccessibleRole::Alert: return "alert";
    case AccessibleRole::PushButton: return "push button";
    case AccessibleRole::Label: return "label";
    case AccessibleRole::CheckBox: return "check box";
    case AccessibleRole::ToggleButton: return "toggle button";
    case AccessibleRole::Image: return "image";
  }
  return "unknown";
}

// Builds one 64-bit set and then splits it: bits 0 to 31 go in the first word, 32 to 63 in the
// second.
std::array<std::uint32_t, 2> StateWords(AccessibleStates states, bool defunct) {
  std::uint64_t bits = 0;
  auto set = [&bits](int bit) { bits |= std::uint64_t{1} << bit; };
  if (states.Has(AccessibleState::Active)) set(kStateActive);
  if (states.Has(AccessibleState::Modal)) set(kStateModal);
  // One neutral state can stand for two AT-SPI bits: Enabled sets enabled and sensitive, and
  // Visible sets visible and showing.
  if (states.Has(AccessibleState::Enabled)) {
    set(kStateEnabled);
    set(kStateSensitive);
  }
  if (states.Has(AccessibleState::Visible)) {
    set(kStateVisible);
    set(kStateShowing);
  }
  if (states.Has(AccessibleState::Focusable)) set(kStateFocusable);
  if (states.Has(AccessibleState::Focused)) set(kStateFocused);
  if (states.Has(AccessibleState::Checkable)) set(kStateCheckable);
  if (states.Has(AccessibleState::Checked)) set(kStateChecked);
  // Bit 39 lands in the second word as 1 << 7, that is 128.
  if (states.Has(AccessibleState::Default)) set(kStateIsDefault);
  // Defunct comes from the caller, not from the neutral states.
  if (defunct) set(kStateDefunct);
  return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
}

}  // namespace runtime::atspi
