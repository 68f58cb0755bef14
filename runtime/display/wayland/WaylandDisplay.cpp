// The Wayland display: the real screen, through libwayland-client.
//
// [SECTION] Globals and outputs
// [SECTION] Toplevels and their frames
// [SECTION] Surfaces
// [SECTION] Presenting
// [SECTION] Reading the connection
// [SECTION] Opening
#include "runtime/display/wayland/WaylandDisplay.h"

#include <poll.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "runtime/display/wayland/RoundTrip.h"
#include "runtime/display/wayland/ShmBuffers.h"
#include "runtime/display/wayland/SurfaceScale.h"
#include "runtime/display/wayland/TitleBarLayout.h"
#include "runtime/display/wayland/WaylandFrame.h"
#include "runtime/display/wayland/WaylandSeat.h"
#include "runtime/paint/Windows1252.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "gtk-shell-client-protocol.h"
#include "xdg-dialog-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace runtime {
namespace {

using namespace runtime::wayland;

// The highest version of each global whose events this code handles.
constexpr std::uint32_t kCompositorVersion = 4;  // wl_surface.damage_buffer
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kOutputVersion = 2;      // wl_output.scale
constexpr std::uint32_t kWmBaseVersion = 1;
constexpr std::uint32_t kGtkShellVersion = 4;  // gtk_surface1.release
constexpr int kConfigureRoundTrips = 10;         // a compositor that never configures a toplevel is broken
constexpr const char* kAppId = "org.quindle.Quindle";
constexpr Size kUnknownScreen{1024, 768};

struct Output {
  wl_output* output = nullptr;
  std::uint32_t name = 0;
  int scale = 1;
  Size mode;
};

class WaylandDisplay;

struct Surface {
  WaylandDisplay* display = nullptr;
  SurfaceId id = 0;
  wl_surface* surface = nullptr;
  SurfaceKind kind = SurfaceKind::Dialog;
  std::string title;  // Windows-1252, for our own title bar
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  xdg_dialog_v1* dialog = nullptr;
  gtk_surface1* gtk_surface = nullptr;  // where xdg-dialog is not offered: the modal mark
  // Our own title bar and border, while the compositor draws none: without
  // xdg-decoration, or when it answers client-side.
  bool client_side = true;
  std::unique_ptr<WaylandFrame> frame;
  FrameState state = FrameState::Inactive;  // by the toplevel's activated state
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  // The scale: what the surface is shown at (its window laid out at that
  // scale's DPI), and what it should be shown at, from the outputs it is on
  // or the compositor's preferred scale for it.
  int scale120 = kScaleDenominator;
  int wanted120 = kScaleDenominator;
  std::vector<wl_output*> outputs;  // by wl_surface.enter and leave
  std::optional<int> preferred120;
  Size client;                      // the window's frame, in pixels
  BufferGeometry geometry{};
  bool geometry_pending = false;    // set at the next present, with the buffer of the new size
  std::unique_ptr<ShmBuffers> buffers;
  bool configured = false;
  bool shown = false;  // a buffer was attached
};

class WaylandDisplay final : public Display {
 public:
  explicit WaylandDisplay(wl_display* display) : display_(display) {}
  ~WaylandDisplay() override;

  std::expected<void, std::string> Start();

  SurfaceId CreateSurface(const SurfaceOptions& options) override;
  void DestroySurface(SurfaceId surface) override;
  void Present(SurfaceId surface, const Bitmap& frame, Rect area) override;
  void SetSurfaceScale(SurfaceId surface, int dpi, DeviceScale scale, Size client) override;
  int ConnectionFd() const override { return wl_display_get_fd(display_); }
  std::optional<InputEvent> NextInput() override;
  std::optional<std::chrono::steady_clock::time_point> NextWake() const override {
    return seat_ && !lost_ ? seat_->NextWake() : std::nullopt;
  }
  std::optional<std::string> Lost() const override { return lost_; }
  Size ScreenSize() const override;
  // FIXME: the desktop's text scaling is not read: the font DPI is always 96.
  int Dpi() const override { return kDefaultDpi; }
  DeviceScale Scale() const override { return RuntimeScale(Scale120()); }

  // Listener entry points.
  void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void OnGlobalRemove(std::uint32_t name);
  void OnClose(Surface& surface) { Emit(surface.id, InputEvent::Type::CloseRequest); }
  void OnPreferredScale(Surface& surface, int scale120);
  void OnOutputsChanged(Surface& surface) { FollowScale(surface); }
  void OnOutputDone() {
    for (auto& [id, surface] : surfaces_) FollowScale(*surface);
  }
  void OnConfigure(Surface& surface) { UpdateFrame(surface); }
  // A button pressed on a surface that is not a window's: our title bar's.
  void OnFramePress(wl_surface* surface, wl_seat* seat, std::uint32_t serial, std::uint32_t button, double x,
                    double y);
  void SetFramePainter(FramePainter* painter) override;
  void Sync() { RoundTrip(display_, std::chrono::steady_clock::now() + kAnswerTimeout); }
  xdg_wm_base* WmBase() const { return wm_base_; }
  std::vector<Output>& Outputs() { return outputs_; }

 private:
  int Scale120() const;
  bool MakeToplevel(Surface& surface, const SurfaceOptions& options, Surface* owner);
  void Release(Surface& surface);
  // Makes, lays out and paints our own frame, or drops it, as the surface's
  // decoration mode now says, and fixes the window's size with it.
  void UpdateFrame(Surface& surface);
  // The compositor did not answer within the bound: the display is lost.
  void NoteTimeout();
  // Asks the runtime to lay the surface's window out again when the scale it
  // should be shown at changes.
  void FollowScale(Surface& surface);
  // Sets what a new scale or frame size changes, before the buffer of that size is attached.
  void ApplyGeometry(Surface& surface, const BufferGeometry& geometry);
  void Emit(SurfaceId surface, InputEvent::Type type) {
    InputEvent input;
    input.type = type;
    input.surface = surface;
    pending_.push_back(std::move(input));
  }
  SurfaceId SurfaceOf(wl_surface* surface) const {
    for (const auto& [id, entry] : surfaces_) {
      if (entry->surface == surface) return id;
    }
    return 0;
  }
  // The window whose title bar has the keyboard is the one whose keys it gets.
  SurfaceId KeyWindowOf(wl_surface* surface) const {
    if (const SurfaceId own = SurfaceOf(surface); own != 0) return own;
    for (const auto& [id, entry] : surfaces_) {
      if (entry->frame && entry->frame->Surface() == surface) return id;
    }
    return 0;
  }
  void Flush();
  void ReadAvailable();
  void CheckConnection();
  void NoteLost(std::string reason) {
    if (!lost_) lost_ = std::move(reason);
  }

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wl_seat* seat_global_ = nullptr;
  zxdg_decoration_manager_v1* decoration_manager_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  xdg_wm_dialog_v1* dialog_manager_ = nullptr;
  gtk_shell1* gtk_shell_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_manager_ = nullptr;
  std::vector<Output> outputs_;
  FramePainter* frame_painter_ = nullptr;
  std::unique_ptr<Seat> seat_;
  std::map<SurfaceId, std::unique_ptr<Surface>> surfaces_;
  SurfaceId next_id_ = 1;
  std::deque<InputEvent> pending_;
  std::optional<int> preferred_scale120_;
  std::optional<std::string> lost_;
};

// [SECTION] Globals and outputs

void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}

void OutputMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width, std::int32_t height,
                std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  for (Output& entry : static_cast<WaylandDisplay*>(data)->Outputs()) {
    if (entry.output == output) entry.mode = {width, height};
  }
}

// The scales an output sent are complete: surfaces on it may now want another.
void OutputDone(void* data, wl_output*) { static_cast<WaylandDisplay*>(data)->OnOutputDone(); }

void OutputScale(void* data, wl_output* output, std::int32_t scale) {
  for (Output& entry : static_cast<WaylandDisplay*>(data)->Outputs()) {
    if (entry.output == output) entry.scale = std::max(1, scale);
  }
}

void OutputText(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale, OutputText, OutputText};

void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

void RegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
  static_cast<WaylandDisplay*>(data)->OnGlobal(registry, name, interface, version);
}

void RegistryGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  static_cast<WaylandDisplay*>(data)->OnGlobalRemove(name);
}

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void WaylandDisplay::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version) {
  const std::string_view which(interface);
  if (which == wl_compositor_interface.name && version >= kCompositorVersion) {
    compositor_ = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, kCompositorVersion);
  } else if (which == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (which == xdg_wm_base_interface.name) {
    wm_base_ = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, kWmBaseVersion);
    xdg_wm_base_add_listener(wm_base_, &kWmBaseListener, this);
  } else if (which == wl_seat_interface.name && !seat_global_) {
    seat_global_ = Bind<wl_seat>(registry, name, wl_seat_interface, version, kSeatVersion);
  } else if (which == wl_output_interface.name) {
    Output output{Bind<wl_output>(registry, name, wl_output_interface, version, kOutputVersion), name, 1, {}};
    wl_output_add_listener(output.output, &kOutputListener, this);
    outputs_.push_back(output);
  } else if (which == zxdg_decoration_manager_v1_interface.name) {
    decoration_manager_ =
        Bind<zxdg_decoration_manager_v1>(registry, name, zxdg_decoration_manager_v1_interface, version, 1);
  } else if (which == wl_subcompositor_interface.name) {
    subcompositor_ = Bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, version, 1);
  } else if (which == xdg_wm_dialog_v1_interface.name) {
    dialog_manager_ = Bind<xdg_wm_dialog_v1>(registry, name, xdg_wm_dialog_v1_interface, version, 1);
  } else if (which == gtk_shell1_interface.name) {
    gtk_shell_ = Bind<gtk_shell1>(registry, name, gtk_shell1_interface, version, kGtkShellVersion);
  } else if (which == wp_viewporter_interface.name) {
    viewporter_ = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
  } else if (which == wp_fractional_scale_manager_v1_interface.name) {
    fractional_manager_ = Bind<wp_fractional_scale_manager_v1>(registry, name,
                                                               wp_fractional_scale_manager_v1_interface, version, 1);
  }
}

void WaylandDisplay::OnGlobalRemove(std::uint32_t name) {
  std::erase_if(outputs_, [this, name](const Output& output) {
    if (output.name != name) return false;
    // A surface is on an output no more once the output has gone.
    for (auto& [id, surface] : surfaces_) {
      if (std::erase(surface->outputs, output.output) > 0) FollowScale(*surface);
    }
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(output.output);
    } else {
      wl_output_destroy(output.output);
    }
    return true;
  });
}

int WaylandDisplay::Scale120() const {
  if (preferred_scale120_) return *preferred_scale120_;
  int scale = 1;
  for (const Output& output : outputs_) scale = std::max(scale, output.scale);
  return scale * kScaleDenominator;
}

Size WaylandDisplay::ScreenSize() const {
  for (const Output& output : outputs_) {
    if (output.mode.width > 0 && output.mode.height > 0) return output.mode;
  }
  return kUnknownScreen;
}

// [SECTION] Toplevels and their frames

// An acknowledged configure takes effect at the next commit: a surface that
// shows a buffer already commits again at once, keeping that buffer.
void CommitIfShown(Surface& surface) {
  if (surface.shown) wl_surface_commit(surface.surface);
}

void XdgSurfaceConfigure(void* data, xdg_surface* xdg, std::uint32_t serial) {
  auto* surface = static_cast<Surface*>(data);
  xdg_surface_ack_configure(xdg, serial);
  surface->configured = true;
  surface->display->OnConfigure(*surface);
  CommitIfShown(*surface);
}

const xdg_surface_listener kXdgSurfaceListener = {XdgSurfaceConfigure};

// The size is fixed: whatever size the compositor suggests, the window keeps
// its own. Of the states, only activated shows: in our own title bar.
void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t, std::int32_t, wl_array* states) {
  auto* surface = static_cast<Surface*>(data);
  bool activated = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) activated = true;
  }
  surface->state = activated ? FrameState::Active : FrameState::Inactive;
}

void ToplevelClose(void* data, xdg_toplevel*) {
  auto* surface = static_cast<Surface*>(data);
  surface->display->OnClose(*surface);
}

void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

// Applies with the xdg_surface.configure that follows it.
void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
  static_cast<Surface*>(data)->client_side = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
}

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* surface = static_cast<Surface*>(data);
  if (scale > 0 && scale <= static_cast<std::uint32_t>(kScaleDenominator * 1000)) {
    surface->display->OnPreferredScale(*surface, static_cast<int>(scale));
  }
}

const wp_fractional_scale_v1_listener kFractionalListener = {PreferredScale};

void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  auto* surface = static_cast<Surface*>(data);
  if (std::ranges::find(surface->outputs, output) != surface->outputs.end()) return;
  surface->outputs.push_back(output);
  surface->display->OnOutputsChanged(*surface);
}

void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
  auto* surface = static_cast<Surface*>(data);
  if (std::erase(surface->outputs, output) > 0) surface->display->OnOutputsChanged(*surface);
}

const wl_surface_listener kSurfaceListener = {.enter = SurfaceEnter, .leave = SurfaceLeave};

void WaylandDisplay::OnPreferredScale(Surface& surface, int scale120) {
  // Surfaces made from now on start at it too.
  preferred_scale120_ = scale120;
  surface.preferred120 = scale120;
  FollowScale(surface);
}

void WaylandDisplay::FollowScale(Surface& surface) {
  std::vector<int> scales;
  for (wl_output* output : surface.outputs) {
    for (const Output& known : outputs_) {
      if (known.output == output) scales.push_back(known.scale);
    }
  }
  const int wanted = WantedScale120(surface.preferred120, scales, surface.wanted120);
  if (wanted == surface.wanted120) return;
  surface.wanted120 = wanted;
  InputEvent input;
  input.type = InputEvent::Type::ScaleChanged;
  input.surface = surface.id;
  input.dpi = kDefaultDpi;
  input.scale = RuntimeScale(wanted);
  pending_.push_back(std::move(input));
}

bool WaylandDisplay::MakeToplevel(Surface& surface, const SurfaceOptions& options, Surface* owner) {
  const std::string title = Windows1252ToUtf8(options.title);
  surface.kind = options.kind;
  surface.title = options.title;
  surface.xdg = xdg_wm_base_get_xdg_surface(wm_base_, surface.surface);
  xdg_surface_add_listener(surface.xdg, &kXdgSurfaceListener, &surface);
  surface.toplevel = xdg_surface_get_toplevel(surface.xdg);
  xdg_toplevel_add_listener(surface.toplevel, &kToplevelListener, &surface);
  xdg_toplevel_set_title(surface.toplevel, title.c_str());
  xdg_toplevel_set_app_id(surface.toplevel, kAppId);
  if (owner && owner->toplevel) {
    xdg_toplevel_set_parent(surface.toplevel, owner->toplevel);
    // Where offered, the compositor learns that the box is a modal dialog of
    // its owner, and may place and show it as one (centred over it, say).
    if (dialog_manager_) {
      surface.dialog = xdg_wm_dialog_v1_get_xdg_dialog(dialog_manager_, surface.toplevel);
      xdg_dialog_v1_set_modal(surface.dialog);
    } else if (gtk_shell_) {
      // GNOME's compositor before xdg-dialog: without the mark it puts a
      // transient toplevel at its parent's lower-left corner, with it
      // centred over the parent, as it places GTK's dialogs.
      surface.gtk_surface = gtk_shell1_get_gtk_surface(gtk_shell_, surface.surface);
      gtk_surface1_set_modal(surface.gtk_surface);
    }
  }
  // The dialog asks for the compositor's title bar. A message box asks to
  // draw its own: the compositor's may offer a close button, and the box
  // cannot be closed but with OK; ours has none. What the compositor answers
  // comes with the first configure; without xdg-decoration it is always ours.
  surface.client_side = !decoration_manager_ || options.kind == SurfaceKind::MessageBox;
  if (decoration_manager_) {
    surface.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decoration_manager_, surface.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(surface.decoration, &kDecorationListener, &surface);
    zxdg_toplevel_decoration_v1_set_mode(surface.decoration, surface.client_side
                                                                 ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE
                                                                 : ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  UpdateFrame(surface);
  // The first commit, without a buffer, asks for the first configure.
  wl_surface_commit(surface.surface);
  return true;
}

void WaylandDisplay::UpdateFrame(Surface& surface) {
  if (!surface.toplevel) return;
  const bool own = surface.client_side && subcompositor_ != nullptr;
  if (own && !surface.frame) {
    surface.frame = std::make_unique<WaylandFrame>(FrameGlobals{compositor_, subcompositor_, shm_, viewporter_},
                                                   surface.surface, surface.title);
  } else if (!own && surface.frame) {
    surface.frame.reset();
  }
  Size size = surface.geometry.surface;
  if (surface.frame) {
    surface.frame->Update(size, surface.scale120, surface.state, frame_painter_);
    // The window is the frame and what it surrounds; its size stays fixed.
    const FrameLayout& layout = surface.frame->Layout();
    size = layout.geometry.surface;
    xdg_surface_set_window_geometry(surface.xdg, layout.offset.x, layout.offset.y, size.width, size.height);
  } else {
    xdg_surface_set_window_geometry(surface.xdg, 0, 0, size.width, size.height);
  }
  xdg_toplevel_set_min_size(surface.toplevel, size.width, size.height);
  xdg_toplevel_set_max_size(surface.toplevel, size.width, size.height);
}

void WaylandDisplay::SetFramePainter(FramePainter* painter) {
  frame_painter_ = painter;
  for (auto& [id, surface] : surfaces_) {
    if (!surface->frame) continue;
    UpdateFrame(*surface);
    CommitIfShown(*surface);
  }
  Flush();
}

void WaylandDisplay::OnFramePress(wl_surface* on, wl_seat* seat, std::uint32_t serial, std::uint32_t button,
                                  double x, double y) {
  for (auto& [id, surface] : surfaces_) {
    if (!surface->frame || surface->frame->Surface() != on) continue;
    if (HitTest(surface->frame->Layout(), x, y) != FrameArea::TitleBar) return;
    if (button == BTN_LEFT) {
      xdg_toplevel_move(surface->toplevel, seat, serial);
    } else if (button == BTN_RIGHT) {
      // In the window's geometry, whose corner is the frame's.
      xdg_toplevel_show_window_menu(surface->toplevel, seat, serial, static_cast<std::int32_t>(x),
                                    static_cast<std::int32_t>(y));
    }
    Flush();
    return;
  }
}

// [SECTION] Surfaces

SurfaceId WaylandDisplay::CreateSurface(const SurfaceOptions& options) {
  if (lost_ || options.client.width <= 0 || options.client.height <= 0) return 0;
  auto surface = std::make_unique<Surface>();
  surface->display = this;
  surface->id = next_id_;
  surface->scale120 = Scale().per120;  // what the window it is made for is drawn at
  surface->wanted120 = surface->scale120;
  surface->client = options.client;
  surface->geometry = GeometryFor(options.client, surface->scale120, viewporter_ != nullptr);
  surface->buffers = std::make_unique<ShmBuffers>(shm_, surface->geometry.buffer);
  surface->surface = wl_compositor_create_surface(compositor_);
  wl_surface_add_listener(surface->surface, &kSurfaceListener, surface.get());
  if (surface->geometry.viewport) {
    surface->viewport = wp_viewporter_get_viewport(viewporter_, surface->surface);
    wp_viewport_set_destination(surface->viewport, surface->geometry.surface.width,
                                surface->geometry.surface.height);
  } else {
    wl_surface_set_buffer_scale(surface->surface, surface->geometry.buffer_scale);
  }
  if (fractional_manager_) {
    surface->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractional_manager_, surface->surface);
    wp_fractional_scale_v1_add_listener(surface->fractional, &kFractionalListener, surface.get());
  }
  auto owner = options.kind == SurfaceKind::MessageBox ? surfaces_.find(options.owner) : surfaces_.end();
  Surface* parent = owner == surfaces_.end() ? nullptr : owner->second.get();
  // In the table already, so that input arriving while it is configured finds it.
  const SurfaceId id = next_id_++;
  Surface& made = *surfaces_.emplace(id, std::move(surface)).first->second;
  bool configured = MakeToplevel(made, options, parent);
  // Nothing may be attached before the first configure: wait for it here, so
  // that the runtime may present as soon as it has painted; within the bound.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  for (int trip = 0; configured && trip < kConfigureRoundTrips && !made.configured; ++trip) {
    const TripResult result = RoundTrip(display_, deadline);
    if (result == TripResult::TimedOut) NoteTimeout();
    if (result != TripResult::Answered) break;
  }
  CheckConnection();
  if (!configured || !made.configured) {
    Release(made);
    surfaces_.erase(id);
    std::erase_if(pending_, [id](const InputEvent& input) { return input.surface == id; });
    return 0;
  }
  return id;
}

void WaylandDisplay::Release(Surface& surface) {
  if (seat_) seat_->Forget(surface.id);
  if (surface.fractional) wp_fractional_scale_v1_destroy(surface.fractional);
  if (surface.viewport) wp_viewport_destroy(surface.viewport);
  if (surface.dialog) xdg_dialog_v1_destroy(surface.dialog);
  if (surface.gtk_surface) {
    // Before version 4 the object has no destructor: it goes with the surface.
    if (gtk_surface1_get_version(surface.gtk_surface) >= GTK_SURFACE1_RELEASE_SINCE_VERSION) {
      gtk_surface1_release(surface.gtk_surface);
    } else {
      gtk_surface1_destroy(surface.gtk_surface);
    }
  }
  if (surface.decoration) zxdg_toplevel_decoration_v1_destroy(surface.decoration);
  surface.frame.reset();
  if (surface.toplevel) xdg_toplevel_destroy(surface.toplevel);
  if (surface.xdg) xdg_surface_destroy(surface.xdg);
  if (surface.surface) wl_surface_destroy(surface.surface);
  surface = {};
}

void WaylandDisplay::DestroySurface(SurfaceId id) {
  auto found = surfaces_.find(id);
  assert(found != surfaces_.end() && "destroying a surface this display does not have");
  if (found == surfaces_.end()) return;
  Release(*found->second);
  surfaces_.erase(found);
  Flush();
}

// [SECTION] Presenting

void WaylandDisplay::Present(SurfaceId id, const Bitmap& frame, Rect area) {
  auto found = surfaces_.find(id);
  assert(found != surfaces_.end() && "presenting on a surface this display does not have");
  if (found == surfaces_.end() || lost_) return;
  Surface& surface = *found->second;
  assert(frame.GetSize() == surface.client && "a frame is the size its window last said");
  if (frame.GetSize() != surface.client) {
    surface.client = frame.GetSize();
    surface.geometry_pending = true;
  }
  if (surface.geometry_pending) {
    // The buffer of the new size goes with the new scale in one commit, whole.
    ApplyGeometry(surface, GeometryFor(surface.client, surface.scale120, viewporter_ != nullptr));
    area = frame.Bounds();
  }
  const Rect clipped = area.Intersected(frame.Bounds());
  if (clipped.IsEmpty()) return;
  wl_buffer* buffer = surface.buffers->Prepare(frame, clipped);
  if (!buffer) return;
  wl_surface_attach(surface.surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface.surface, clipped.x, clipped.y, clipped.width, clipped.height);
  wl_surface_commit(surface.surface);
  surface.shown = true;
  Flush();
}

void WaylandDisplay::SetSurfaceScale(SurfaceId id, int dpi, DeviceScale scale, Size client) {
  (void)dpi;  // the font DPI does not change what the compositor is told
  auto found = surfaces_.find(id);
  if (found == surfaces_.end() || client.width <= 0 || client.height <= 0) return;
  Surface& surface = *found->second;
  // The window was drawn again at the scale it names (a new scale lays it
  // out again and repaints it whole), or kept the one it had.
  if (scale.per120 == surface.scale120 && client == surface.client) return;
  surface.scale120 = scale.per120;
  surface.client = client;
  surface.geometry_pending = true;
}

void WaylandDisplay::ApplyGeometry(Surface& surface, const BufferGeometry& geometry) {
  surface.geometry_pending = false;
  const Size size = geometry.surface;
  if (size != surface.geometry.surface) {
    // The window's size in surface units moved with the rounding of its new
    // layout: it stays fixed, at that size (UpdateFrame, below).
  }
  if (geometry.buffer != surface.geometry.buffer) {
    // The compositor may still read one of the old buffers: wl_shm lets a
    // client destroy a buffer it has attached, the contents stay shown.
    surface.buffers = std::make_unique<ShmBuffers>(shm_, geometry.buffer);
  }
  // Applied by the commit that attaches the first buffer of the new size.
  if (geometry.viewport) {
    if (!surface.viewport) surface.viewport = wp_viewporter_get_viewport(viewporter_, surface.surface);
    wp_viewport_set_destination(surface.viewport, size.width, size.height);
  } else if (surface.viewport) {
    wp_viewport_set_destination(surface.viewport, -1, -1);  // unset: the buffer's own size
  }
  wl_surface_set_buffer_scale(surface.surface, geometry.buffer_scale);
  surface.geometry = geometry;
  // The frame follows the new size and scale in the same commit.
  UpdateFrame(surface);
}

// [SECTION] Reading the connection

void WaylandDisplay::NoteTimeout() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  NoteLost(std::string("the Wayland compositor ") + (name ? name : "wayland-0") + " did not answer within " +
           std::to_string(kAnswerTimeout.count()) + " s");
}

void WaylandDisplay::CheckConnection() {
  if (const int error = wl_display_get_error(display_); error != 0) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    NoteLost(std::string("lost the connection to the Wayland compositor ") + (name ? name : "wayland-0") + ": " +
             std::strerror(error));
  }
}

void WaylandDisplay::Flush() {
  // A full socket (EAGAIN) is sent later, at the next flush; anything else is a broken connection.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) CheckConnection();
}

void WaylandDisplay::ReadAvailable() {
  // Events already read (during a round trip, say) are dispatched first;
  // then whatever the socket holds is read without waiting.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      CheckConnection();
      return;
    }
  }
  Flush();
  pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) {
      CheckConnection();
      return;
    }
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0) CheckConnection();
}

std::optional<InputEvent> WaylandDisplay::NextInput() {
  if (lost_) return std::nullopt;
  if (pending_.empty()) {
    ReadAvailable();
    if (seat_ && !lost_) seat_->EmitDueRepeat(std::chrono::steady_clock::now());
  }
  if (lost_ || pending_.empty()) return std::nullopt;
  InputEvent input = std::move(pending_.front());
  pending_.pop_front();
  return input;
}

// [SECTION] Opening

WaylandDisplay::~WaylandDisplay() {
  for (auto& [id, surface] : surfaces_) Release(*surface);
  surfaces_.clear();
  seat_.reset();
  // Each removal erases from outputs_: take the first until none is left.
  while (!outputs_.empty()) OnGlobalRemove(outputs_.front().name);
  if (seat_global_) wl_seat_destroy(seat_global_);
  if (fractional_manager_) wp_fractional_scale_manager_v1_destroy(fractional_manager_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (decoration_manager_) zxdg_decoration_manager_v1_destroy(decoration_manager_);
  if (dialog_manager_) xdg_wm_dialog_v1_destroy(dialog_manager_);
  if (gtk_shell_) gtk_shell1_destroy(gtk_shell_);
  if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
  if (wm_base_) xdg_wm_base_destroy(wm_base_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

std::expected<void, std::string> WaylandDisplay::Start() {
  // Every wait of the set-up together has the bound: a compositor that
  // accepted the connection but never answers would otherwise hang it.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  auto trip = [this, deadline]() -> std::expected<void, std::string> {
    switch (RoundTrip(display_, deadline)) {
      case TripResult::Answered: return {};
      case TripResult::TimedOut: NoteTimeout(); break;
      case TripResult::Failed: CheckConnection(); break;
    }
    return std::unexpected(lost_.value_or("the Wayland compositor did not answer"));
  };
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // One trip for the globals; the seat's listener must be in place before
  // the second, which brings what binding them sent (outputs' scales, the
  // seat's capabilities): an event for an object without a listener is lost.
  if (auto answered = trip(); !answered) return answered;
  if (!compositor_) return std::unexpected("the Wayland compositor offers no wl_compositor of version 4");
  if (!shm_) return std::unexpected("the Wayland compositor offers no wl_shm");
  if (!wm_base_) return std::unexpected("the Wayland compositor offers no xdg_wm_base (xdg-shell)");
  if (seat_global_) {
    auto cursor_scale = [this] {
      int scale = 1;
      for (const Output& output : outputs_) scale = std::max(scale, output.scale);
      return scale;
    };
    SeatHost host{[this](wl_surface* surface) { return SurfaceOf(surface); },
                  [this](wl_surface* surface) { return KeyWindowOf(surface); },
                  [this](SurfaceId id) {
                    auto found = surfaces_.find(id);
                    return found == surfaces_.end() ? kScaleDenominator : found->second->scale120;
                  },
                  [this](InputEvent input) { pending_.push_back(std::move(input)); }, cursor_scale,
                  [this](wl_surface* surface, wl_seat* seat, std::uint32_t serial, std::uint32_t button, double x,
                         double y) { OnFramePress(surface, seat, serial, button, x, y); }};
    seat_ = std::make_unique<Seat>(std::exchange(seat_global_, nullptr), compositor_, shm_, std::move(host));
  }
  return trip();
}

}  // namespace

void SyncWaylandDisplay(Display& display) {
  if (auto* wayland = dynamic_cast<WaylandDisplay*>(&display)) wayland->Sync();
}

// libwayland's own messages would reach standard error beside ours, which
// already say what went wrong: they are dropped.
void QuietLog(const char*, va_list) {}

std::expected<std::unique_ptr<Display>, std::string> OpenWaylandDisplay() {
  wl_log_set_handler_client(QuietLog);
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const bool named_by_path = name && name[0] == '/';
  if (!std::getenv("WAYLAND_SOCKET") && !named_by_path && (!runtime_dir || runtime_dir[0] == '\0')) {
    return std::unexpected(std::string("cannot connect to the Wayland compositor ") + (name ? name : "wayland-0") +
                           ": XDG_RUNTIME_DIR is not set");
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    return std::unexpected(std::string("cannot connect to the Wayland compositor ") + (name ? name : "wayland-0"));
  }
  auto wayland = std::make_unique<WaylandDisplay>(display);
  if (auto started = wayland->Start(); !started) return std::unexpected(started.error());
  return wayland;
}

}  // namespace runtime
