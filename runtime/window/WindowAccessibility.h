// A window and its controls described as accessible nodes, and clicking or focusing a node.
//
// How controls become nodes: a push button, a check box, a static text and an
// image are nodes of their own. A check box that is hidden under a visible
// region with Imm on (the mouse catcher of a switch made of pictures) is
// presented through that region: one toggle button in the check box's place,
// with the check box's name, bound state and label, whose click is the
// region's. The region and the images over it are then no nodes; other
// regions and hidden controls are none either. A check box or button without
// text of its own is named by the static text just before it in the window's
// order, and is "labelled by" it.
#pragma once

#include "runtime/window/Accessible.h"
#include "runtime/window/Window.h"

namespace runtime {

// `origin` is where the display shows the client area's corner; `active`
// whether the window takes the keyboard now.
AccessibleWindow DescribeWindow(const Window& window, Point origin, bool active);

// The control that acts for node `id`, when it can be clicked now.
Control* AccessibleTarget(const Window& window, int id);

}  // namespace runtime
