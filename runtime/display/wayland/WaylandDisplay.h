// The Wayland display: the real screen, through libwayland-client.
//
// Implements: top-level surfaces as fixed-size xdg_toplevels (minimum =
// maximum size) titled in UTF-8, decorated by the compositor where it offers
// xdg-decoration and draws them, and otherwise by a title bar and border of
// our own (WaylandFrame: the caption, no buttons; dragging it moves the
// window, the right button opens the compositor's window menu, its look
// follows the activated state); message boxes with their owner as parent,
// marked as its modal dialog through xdg-dialog where offered, and asking
// for our own title bar even where the compositor would draw one, whose
// close button would do nothing. Setting up the connection, and waiting for
// a surface's first configure, are bounded in time (RoundTrip.h). Presenting copies the presented area of the window's frame into a
// released wl_shm buffer (two per surface, memfd) and damages only that area.
// The scale: a surface's is the largest scale of the outputs it is on
// (wl_surface.enter and leave), or the compositor's preferred fractional scale
// for it once one was given; it is the device scale the runtime draws the
// window at, laid out at a font DPI of 96. When it changes (the window moves
// to an output of another scale, an output's scale changes, a new preferred
// scale), ScaleChanged asks the runtime to draw the window again at it; its
// answer (SetSurfaceScale) sets the scale the next buffer is shown at, through
// wp_viewporter where offered, else with wl_surface.set_buffer_scale. Input: the left button and pointer motion,
// keys through xkbcommon mapped to Key with the typed text, KeyUp, key
// repeat at the compositor's rate (NextWake), the close request; the cursor
// from the cursor theme. A lost connection is noted (Lost).
// Does not implement: a position for a surface (the compositor places every
// window and box), modality beyond the parent (the runtime ignores input to
// the owner), input methods, other buttons or the wheel.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "runtime/display/Display.h"

namespace runtime {

// Connects to the compositor named by $WAYLAND_DISPLAY (wayland-0 when unset).
std::expected<std::unique_ptr<Display>, std::string> OpenWaylandDisplay();

// Waits until the compositor has handled everything sent so far (a round
// trip), so that what was presented has reached it; for measuring start-up.
// Does nothing to a display that OpenWaylandDisplay did not make.
void SyncWaylandDisplay(Display& display);

}  // namespace runtime
