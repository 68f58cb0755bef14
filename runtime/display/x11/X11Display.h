// The X11 display: the real screen, through Xlib.
//
// Implements: top-level surfaces as fixed-size dialog windows (size hints with
// minimum = maximum, the dialog window type, Motif hints without close,
// minimise or maximise, WM_DELETE_WINDOW as the close request), message boxes
// the same but transient for and modal to their owner; titles in WM_NAME
// (Latin-1) and _NET_WM_NAME (UTF-8); the position from the options as a
// user-given position of the client area. Every window names its program
// (WM_CLASS "quindle", "Quindle"), process (_NET_WM_PID) and machine
// (WM_CLIENT_MACHINE) and answers _NET_WM_PING; the first one completes the
// launch named by DESKTOP_STARTUP_ID (startup notification), which is taken
// out of the environment. Monitors come from RandR 1.5 (GetMonitors), or from
// Xinerama where RandR lists none, work areas from _NET_WORKAREA; without a
// primary monitor the pointer's is used. These are asked through the
// connection's XCB side together, as soon as the display opens, so that the
// first window is placed without waiting on them (X11Placement.h).
// The icon (SetSurfaceIcon) goes into _NET_WM_ICON. Presenting puts the presented
// area of the window's frame with XPutImage (the frame is the only
// whole-window buffer): straight from the frame where the visual's pixels
// are the frame's own (32 bits 0x00RRGGBB in the host's byte order, the
// usual 24-bit visual), otherwise converted a strip of rows at a time, with
// one loop for other 32-bit layouts and pixel by pixel for other TrueColor
// depths (X11FrameSender.h). Input:
// pointer motion, the left button, keys mapped to Key with the text
// XLookupString types, key releases, auto-repeated presses marked as repeats
// (XKB detectable auto-repeat, else the release and press pairs of the same
// time taken as one repeat), close requests, exposures (one per burst); the event
// loop polls the connection's file descriptor. The font DPI and the device
// scale come from the XSETTINGS manager, $GDK_SCALE, $QUINDLE_SCALE and
// Xft.dpi (X11Scale.h's rule), followed while the program runs: a change
// sends every surface a ScaleChanged, and a window is resized to the device
// size its answer gives. Sizes and positions are device pixels. A lost connection is noted (Lost) instead of
// ending the process, so that the runtime can end the program its own way.
// Does not implement: input methods (text is what XLookupString gives, in
// Latin-1), the MIT-SHM extension, other buttons or the wheel, keyboard focus
// events (beyond re-reading which keys are down), or visuals that are not
// TrueColor.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "runtime/display/Display.h"

namespace runtime {

// Connects to the X server named by $DISPLAY.
std::expected<std::unique_ptr<Display>, std::string> OpenX11Display();

// Waits until the X server has carried out every request sent so far (one
// round trip), so that what was presented is on the screen; for measuring
// start-up. Does nothing to a display that OpenX11Display did not make.
void SyncX11Display(Display& display);

}  // namespace runtime
