// The Wayland display's own title bar and border: a subsurface painted by the runtime's frame painter.
#include "runtime/display/wayland/WaylandFrame.h"

#include <wayland-client.h>

#include "runtime/paint/Color.h"
#include "viewporter-client-protocol.h"

namespace runtime::wayland {

// The subsurface is placed below the window's surface, so the window's own content and input stay
// on top and the frame shows only where it reaches beyond the window.
WaylandFrame::WaylandFrame(const FrameGlobals& globals, wl_surface* window, std::string caption)
    : globals_(globals), caption_(std::move(caption)) {
  surface_ = wl_compositor_create_surface(globals_.compositor);
  subsurface_ = wl_subcompositor_get_subsurface(globals_.subcompositor, surface_, window);
  wl_subsurface_place_below(subsurface_, window);
}

WaylandFrame::~WaylandFrame() {
  if (viewport_) wp_viewport_destroy(viewport_);
  buffers_.reset();
  if (subsurface_) wl_subsurface_destroy(subsurface_);
  if (surface_) wl_surface_destroy(surface_);
}

void WaylandFrame::Update(Size window, int scale120, FrameState state, FramePainter* painter) {
  // A change of window size or scale means a new layout; a state or painter change alone only
  // repaints.
  const bool moved = window != window_ || scale120 != scale120_;
  // `painted_` stays false until a paint commits, so an Update that changes nothing still retries
  // a paint that failed before.
  if (!moved && state == state_ && painter == painter_ && painted_) return;
  if (moved) {
    window_ = window;
    scale120_ = scale120;
    const Size old_buffer = layout_.geometry.buffer;
    layout_ = LayOutFrame(window, scale120, globals_.viewporter != nullptr);
    wl_subsurface_set_position(subsurface_, layout_.offset.x, layout_.offset.y);
    // The buffers are rebuilt only when the buffer size changes, so a move that keeps the same
    // buffer size reuses them.
    if (!buffers_ || layout_.geometry.buffer != old_buffer) {
      buffers_ = std::make_unique<ShmBuffers>(globals_.shm, layout_.geometry.buffer);
    }
    if (layout_.geometry.viewport) {
      if (!viewport_) viewport_ = wp_viewporter_get_viewport(globals_.viewporter, surface_);
      wp_viewport_set_destination(viewport_, layout_.geometry.surface.width, layout_.geometry.surface.height);
    } else if (viewport_) {
      // Under the viewporter protocol, -1 by -1 unsets the destination, so a viewport kept from an
      // earlier layout stops scaling the surface.
      wp_viewport_set_destination(viewport_, -1, -1);
    }
    // The buffer scale is set on every layout, because a scale change alone can change it while
    // the buffer size stays the same.
    wl_surface_set_buffer_scale(surface_, layout_.geometry.buffer_scale);
  }
  state_ = state;
  painter_ = painter;
  Paint(state, painter, scale120);
}

void WaylandFrame::Paint(FrameState state, FramePainter* painter, int scale120) {
  const Size size = layout_.geometry.buffer;
  auto bitmap = Bitmap::Allocate(size.width, size.height, kWindowFace);
  if (!bitmap) return;  // out of memory: the frame keeps what it showed
  if (painter) painter->PaintFrame(*bitmap, layout_.title_bar, caption_, state, DpiForScale(scale120));
  wl_buffer* buffer = buffers_->Prepare(*bitmap, bitmap->Bounds());
  // Without a buffer nothing is attached or committed, and `painted_` keeps its old value.
  if (!buffer) return;
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, size.width, size.height);
  wl_surface_commit(surface_);
  painted_ = true;
}

}  // namespace runtime::wayland
