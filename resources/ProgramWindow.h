// The description of the program's one window, from which its resource is made.
#pragma once

#include <string_view>

#include "resources/Definition.h"
#include "resources/ProgramControls.h"

namespace windef {

// The key and the window labelled kProgramWindowLabel with its four controls
// (ProgramControls.h): the Close button, the string and the two check boxes
// that the program binds to its two one-byte variables, in that order.
Definition ProgramWindowDefinition();

}  // namespace windef
