// The Wayland display's seat: pointer and keyboard turned into InputEvents, key repeat, the cursor.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "runtime/display/Display.h"

struct wl_compositor;
struct wl_seat;
struct wl_shm;
struct wl_surface;

namespace runtime::wayland {

// What the seat needs of the display it belongs to.
struct SeatHost {
  std::function<SurfaceId(wl_surface*)> surface_of;  // 0 for a surface not the display's
  // The window whose keys go to a surface that has the keyboard: its own, or,
  // for a window's title bar (a compositor may give the keyboard to the
  // surface that was clicked), that window; 0 for none.
  std::function<SurfaceId(wl_surface*)> key_window_of;
  std::function<int(SurfaceId)> scale_of;            // in 120ths
  std::function<void(InputEvent)> emit;
  std::function<int()> cursor_scale;                 // the whole output scale, for the cursor theme
  // A button pressed on a surface that is no window's (a title bar), at a
  // point in its surface-local units, with the seat and the press's serial.
  std::function<void(wl_surface*, wl_seat*, std::uint32_t serial, std::uint32_t button, double x, double y)>
      frame_press;
};

class Seat {
 public:
  Seat(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, SeatHost host);
  ~Seat();
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  // When a held key repeats next.
  std::optional<std::chrono::steady_clock::time_point> NextWake() const;
  // Emits the repeated KeyDown due at `now`, if one is.
  void EmitDueRepeat(std::chrono::steady_clock::time_point now);
  // The surface is going: input for it stops here.
  void Forget(SurfaceId surface);

  struct State;  // what the listeners work on, private to WaylandSeat.cpp

 private:
  std::unique_ptr<State> state_;
};

}  // namespace runtime::wayland
