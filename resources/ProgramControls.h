// The names of the program's window and the numbers of its controls: its record gives them, its code and tests use them.
#pragma once

#include <cstdint>
#include <string_view>

namespace windef {

inline constexpr std::string_view kProgramWindowKey = "Quindle$Quindle";
inline constexpr std::string_view kProgramWindowLabel = "P2$WINDOW";

inline constexpr std::int32_t kCloseControl = 1;        // the Close button
inline constexpr std::int32_t kStringControl = 2;       // "Variable Number 1"
inline constexpr std::int32_t kByVariable1Control = 3;  // the check box the slider switch stands in for
inline constexpr std::int32_t kByVariable2Control = 4;  // the plain check box " Variable Number 2"

}  // namespace windef
