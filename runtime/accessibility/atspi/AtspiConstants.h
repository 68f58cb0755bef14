// AT-SPI2's numbers and names for the neutral roles, states and relations (checked against libatspi 2.46).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/window/Accessible.h"

namespace runtime::atspi {

// AtspiRole values.
inline constexpr std::uint32_t kRoleAlert = 2;
inline constexpr std::uint32_t kRoleCheckBox = 7;
inline constexpr std::uint32_t kRoleDialog = 16;
inline constexpr std::uint32_t kRoleImage = 27;
inline constexpr std::uint32_t kRoleLabel = 29;
inline constexpr std::uint32_t kRolePushButton = 43;
inline constexpr std::uint32_t kRoleToggleButton = 62;
inline constexpr std::uint32_t kRoleApplication = 75;

// AtspiStateType values: bit numbers in a 64-bit set sent as two uint32.
inline constexpr int kStateActive = 1;
inline constexpr int kStateChecked = 4;
inline constexpr int kStateDefunct = 6;
inline constexpr int kStateEnabled = 8;
inline constexpr int kStateFocusable = 11;
inline constexpr int kStateFocused = 12;
inline constexpr int kStateModal = 16;
inline constexpr int kStateSensitive = 24;
inline constexpr int kStateShowing = 25;
inline constexpr int kStateVisible = 30;
inline constexpr int kStateIsDefault = 39;
inline constexpr int kStateCheckable = 41;

// AtspiRelationType values.
inline constexpr std::uint32_t kRelationLabelFor = 1;
inline constexpr std::uint32_t kRelationLabelledBy = 2;

// AtspiCoordType and AtspiComponentLayer values.
inline constexpr std::uint32_t kCoordScreen = 0;
inline constexpr std::uint32_t kCoordWindow = 1;
inline constexpr std::uint32_t kCoordParent = 2;
inline constexpr std::uint32_t kLayerWidget = 3;
inline constexpr std::uint32_t kLayerWindow = 7;

std::uint32_t RoleNumber(AccessibleRole role);
std::string_view RoleName(AccessibleRole role);
// The state set as AT-SPI sends it: bits 0-31, then 32-63.
std::array<std::uint32_t, 2> StateWords(AccessibleStates states, bool defunct = false);
// The AT-SPI name of a state that changes by itself ("checked", "focused",
// ...) and the neutral state, for the state-changed events.
struct NamedState {
  AccessibleState state;
  std::string_view name;
};
inline constexpr std::array<NamedState, 5> kEventStates{{{AccessibleState::Checked, "checked"},
                                                         {AccessibleState::Focused, "focused"},
                                                         {AccessibleState::Active, "active"},
                                                         {AccessibleState::Enabled, "enabled"},
                                                         {AccessibleState::Default, "default"}}};

}  // namespace runtime::atspi
