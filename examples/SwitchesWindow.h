// What the example's window definition and its program agree on: the key, the label and the control numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "resources/Definition.h"

namespace switches {

inline constexpr std::string_view kWindowKey = "Example$Switches";
inline constexpr std::string_view kWindowLabel = "SWITCHES";

inline constexpr std::int32_t kCloseButton = 1;
inline constexpr std::int32_t kSwitchA = 3;  // a check box bound to the first variable
inline constexpr std::int32_t kSwitchB = 5;  // and one bound to the second

// Where the switches lie in the window, in pixels: the size of the slider
// pictures. scripts/check-example.sh clicks at their centres.
inline constexpr windef::Position kSwitchAPlace{100, 20, 26, 16};
inline constexpr windef::Position kSwitchBPlace{100, 50, 26, 16};

}  // namespace switches
