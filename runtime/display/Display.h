// The display interface: the one seam between the runtime and a screen.
//
// A display makes top-level surfaces, shows a window's framebuffer on them
// and turns the platform's input into the neutral InputEvents below, which
// flow one way, from the display into the runtime; the display never calls
// back into the runtime. The event loop waits on the display's connection
// (ConnectionFd) beside its other sources and then drains NextInput; a
// display that makes input of its own at a time (key repeat) says when with
// NextWake, which the loop includes in its wait.
//
// Two scales: the font DPI (Dpi) makes text and the dialog grow, and the
// device scale (Scale) says how many device pixels make one logical pixel.
// Sizes, positions and frames that cross this interface are in device
// pixels; a window is laid out in logical pixels at the font DPI and drawn
// at the device scale. A display whose surfaces may change either (a Wayland
// surface moved to an output of another scale, an X11 desktop whose settings
// changed) sends ScaleChanged; the window is laid out again and answers with
// SetSurfaceScale. A display that knows which
// window the desktop has made active sends Activation when that changes; one
// that sends none (headless) leaves the runtime's own idea standing. Three displays implement it:
// the X11 display and the Wayland display for the real screen
// (runtime/display/x11, runtime/display/wayland) and the headless display for
// tests and tools (runtime/display/headless).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/paint/Bitmap.h"
#include "runtime/paint/DeviceScale.h"
#include "runtime/paint/Dpi.h"
#include "runtime/paint/FramePainter.h"
#include "runtime/paint/Geometry.h"

namespace runtime {

using SurfaceId = std::uint32_t;  // 0 names no surface

enum class SurfaceKind {
  Dialog,      // a fixed-size dialog window without a close box
  MessageBox,  // a fixed-size box, transient for and modal to its owner
};

struct SurfaceOptions {
  std::string title;
  Size client;                    // the client area in device pixels; the frame goes around it
  std::optional<Point> position;  // of the client area on the screen, in device pixels; none: the display chooses
  SurfaceKind kind = SurfaceKind::Dialog;
  SurfaceId owner = 0;            // for a message box: the surface it is modal to
};

enum class Key { Other, Tab, Enter, Escape, Space, Left, Right, Up, Down };

struct InputEvent {
  enum class Type {
    MouseMove,
    MouseDown,     // the left button pressed
    MouseUp,       // the left button released
    KeyDown,       // also each auto-repeat while the key is held (then `repeat` is true)
    KeyUp,         // the key released; auto-repeat sends none before the real release
    CloseRequest,  // the platform asks to close the surface (its title bar, the window manager)
    Expose,        // the surface's pixels were lost and must be presented again
    ScaleChanged,  // the surface should now be drawn at `dpi` and `scale` (an output or a setting changed)
    Activation,    // the desktop gave the surface the keyboard (`active`) or took it away
    Destroyed,     // something outside the program destroyed the surface; it shows nothing from now on
  };
  Type type = Type::MouseMove;
  SurfaceId surface = 0;
  Point position;     // mouse events: client coordinates in device pixels
  Key key = Key::Other;
  bool shift = false;
  bool repeat = false;  // KeyDown: sent by auto-repeat, not by a new press
  std::string text;   // key events: the typed text, if any
  // Key events, for assistive technology that binds keys of its own: the
  // key's symbol, its name ("Tab", "KP_Enter") and hardware code as X11 and
  // xkbcommon give them, and the modifier mask (X11's state bits); 0 or
  // empty where the display cannot tell.
  std::string key_name;
  std::uint32_t keysym = 0;
  std::uint32_t keycode = 0;
  std::uint32_t modifiers = 0;
  int dpi = 0;        // ScaleChanged: the font DPI the surface's window should be laid out at
  DeviceScale scale;  // ScaleChanged: the device scale it should be drawn at
  bool active = false;  // Activation: whether the surface is now the desktop's active window
};

class Display {
 public:
  virtual ~Display() = default;

  // A new, shown surface, or 0 when the platform cannot make one.
  virtual SurfaceId CreateSurface(const SurfaceOptions& options) = 0;
  virtual void DestroySurface(SurfaceId surface) = 0;

  // Shows `area` of `frame` (the surface's whole client area) on the surface.
  virtual void Present(SurfaceId surface, const Bitmap& frame, Rect area) = 0;
  // What the task bar shows for the surface's window instead of the
  // platform's default. The runtime gives it once the window's first frame is
  // out: decoding and sending it need not hold the window back.
  virtual void SetSurfaceIcon(SurfaceId surface, const Bitmap& icon) {
    (void)surface;
    (void)icon;
  }
  // The answer to a ScaleChanged: the surface's window is now laid out at
  // `dpi` and drawn at `scale` (those asked for, or the ones it kept when it
  // could not follow) with a client area of `client` device pixels, and the
  // frames presented from now on are that size. A display that sends no
  // ScaleChanged needs nothing here.
  virtual void SetSurfaceScale(SurfaceId surface, int dpi, DeviceScale scale, Size client) {
    (void)surface;
    (void)dpi;
    (void)scale;
    (void)client;
  }

  // What paints the title bar and border of a display that draws them itself
  // (the runtime's, set once the runtime has its fonts; null again before
  // they go). A display that leaves its frames to the platform needs none.
  virtual void SetFramePainter(FramePainter* painter) { (void)painter; }

  // The connection that the event loop polls: readable when input may have
  // arrived. -1 for a display without one (the headless display), which
  // supplies its input from Idle instead.
  virtual int ConnectionFd() const = 0;
  // The next input already received, without waiting; nothing when none is.
  virtual std::optional<InputEvent> NextInput() = 0;
  // The loop has nothing to do and is about to wait. A display without a
  // connection may queue input here; true when it did.
  virtual bool Idle() { return false; }
  // When the display next has input of its own to give (a repeated key),
  // however quiet its connection is; nothing when it has none in view.
  virtual std::optional<std::chrono::steady_clock::time_point> NextWake() const { return std::nullopt; }
  // Why the display has gone (the connection was lost); nothing while it is
  // there. A display that has gone delivers no more input.
  virtual std::optional<std::string> Lost() const = 0;

  // Where the surface's client area lies on the screen, for assistive
  // technology; a display that cannot tell says the screen's corner.
  virtual Point SurfaceOrigin(SurfaceId surface) const {
    (void)surface;
    return {};
  }

  virtual Size ScreenSize() const = 0;
  // The font DPI for one logical pixel, and the device scale, that a new
  // surface's window is laid out and drawn at.
  virtual int Dpi() const = 0;
  virtual DeviceScale Scale() const { return {}; }

  // The part of the screen where windows are placed: the work area (the
  // monitor less panels and docks) of the monitor that holds `near`, or,
  // without a point, of the primary monitor. A display that knows no
  // monitors has one, the whole screen.
  virtual Rect WorkArea(std::optional<Point> near) const {
    (void)near;
    const Size screen = ScreenSize();
    return {0, 0, screen.width, screen.height};
  }
  // Where a surface's client area lies on the screen now (the window manager
  // may have moved it); nothing when the display cannot tell.
  virtual std::optional<Rect> SurfaceArea(SurfaceId surface) const {
    (void)surface;
    return std::nullopt;
  }
};

}  // namespace runtime
