// The program's one window, as the build compiles it from resources/ProgramWindow.txt.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "resources/Definition.h"
#include "resources/ProgramControls.h"

namespace windef {

// The key and the window labelled kProgramWindowLabel with its four controls
// (ProgramControls.h): the Close button, the string and the two check boxes
// that the program binds to its two one-byte variables, in that order.
Definition ProgramWindowDefinition();

// The resource's bytes as compiled from the text.
std::span<const std::byte> ProgramWindowResource();

}  // namespace windef
