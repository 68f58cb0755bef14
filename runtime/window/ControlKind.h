// Control kinds: the record kinds of a window definition, by the runtime's name for them.
#pragma once

#include "resources/Definition.h"

namespace runtime {

namespace ControlKind = windef::Kind;

}  // namespace runtime
