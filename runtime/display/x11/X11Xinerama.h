// The heads Xinerama lists, from a library opened only when they are asked for.
//
// Most servers list their monitors through RandR; Xinerama is the fallback
// for those that do not. Its library (and libXext, which it pulls in) is
// therefore not linked: a start that never needs it does not map it.
#pragma once

#include <vector>

#include <X11/Xlib.h>

#include "runtime/paint/Geometry.h"

namespace runtime::x11 {

// The active heads of `display`; none where the server lacks Xinerama, it is
// off, or its library cannot be loaded.
std::vector<Rect> XineramaHeads(::Display* display);

}  // namespace runtime::x11
