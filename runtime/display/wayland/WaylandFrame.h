// The title bar and border the Wayland display draws around a window where the compositor draws none.
#pragma once

#include <memory>
#include <string>

#include "runtime/display/wayland/ShmBuffers.h"
#include "runtime/display/wayland/TitleBarLayout.h"
#include "runtime/paint/Bitmap.h"
#include "runtime/paint/FramePainter.h"

struct wl_compositor;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;
struct wp_viewporter;

namespace runtime::wayland {

// What a frame is made with; the display's globals (the viewporter may be null).
struct FrameGlobals {
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  wp_viewporter* viewporter = nullptr;
};

// A subsurface placed below the window's surface, a border's width and a
// title bar's height beyond it, so that the window's own surface, and with it
// its client area and input, stays as it is. It is synchronised with the
// window's surface: what it shows changes with the window's next commit.
class WaylandFrame {
 public:
  WaylandFrame(const FrameGlobals& globals, wl_surface* window, std::string caption);
  ~WaylandFrame();
  WaylandFrame(const WaylandFrame&) = delete;
  WaylandFrame& operator=(const WaylandFrame&) = delete;

  // Lays the frame out around a window's surface of `window` units at the
  // scale, and paints it when that or the state changed (or `painter` is
  // new). The caller commits the window's surface.
  void Update(Size window, int scale120, FrameState state, FramePainter* painter);

  wl_surface* Surface() const { return surface_; }
  const FrameLayout& Layout() const { return layout_; }

 private:
  void Paint(FrameState state, FramePainter* painter, int scale120);

  FrameGlobals globals_;
  std::string caption_;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  std::unique_ptr<ShmBuffers> buffers_;
  FrameLayout layout_{};
  Size window_{};
  int scale120_ = 0;
  FrameState state_ = FrameState::Inactive;
  FramePainter* painter_ = nullptr;
  bool painted_ = false;
};

}  // namespace runtime::wayland
