// The X11 display: the real screen, through Xlib.
//
// [SECTION] Connection, atoms and errors
// [SECTION] Surfaces
// [SECTION] Monitors
// [SECTION] Presenting
// [SECTION] Input
#include "runtime/display/x11/X11Display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include <unistd.h>

#include "runtime/display/Monitors.h"
#include "runtime/display/x11/X11DesktopScale.h"
#include "runtime/display/x11/X11Connect.h"
#include "runtime/display/x11/X11DisplayName.h"
#include "runtime/paint/Dpi.h"
#include "runtime/paint/Windows1252.h"

// The X11 headers come last: their macros (None, Expose, ...) would clash
// with the runtime's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "runtime/display/x11/X11FrameSender.h"
#include "runtime/display/x11/X11Placement.h"
#include "runtime/display/x11/X11Xinerama.h"

// X's Expose event type, under a name that does not hide InputEvent's Expose.
constexpr int kXExpose = Expose;
#undef Expose

namespace runtime {
namespace {

// [SECTION] Connection, atoms and errors

constexpr std::size_t kKeyTextBytes = 32;

enum AtomIndex {
  kWmProtocols,
  kWmDeleteWindow,
  kNetWmName,
  kUtf8String,
  kNetWmWindowType,
  kNetWmWindowTypeDialog,
  kNetWmState,
  kNetWmStateModal,
  kMotifWmHints,
  kNetWmIcon,
  kNetWmPid,
  kNetWmPing,
  kNetWorkarea,
  kNetCurrentDesktop,
  kNetStartupInfoBegin,
  kNetStartupInfo,
  kNetStartupId,
  kAtomCount,
};
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "WM_PROTOCOLS",   "WM_DELETE_WINDOW",        "_NET_WM_NAME",        "UTF8_STRING",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE", "_NET_WM_STATE_MODAL",
    "_MOTIF_WM_HINTS",    "_NET_WM_ICON",
    "_NET_WM_PID", "_NET_WM_PING", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
    "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "_NET_STARTUP_ID",
};

// WM_CLASS: the instance and class names that window managers and desktops
// match the program's windows by (the class is the desktop entry's StartupWMClass).
constexpr const char* kClassInstance = "quindle";
constexpr const char* kClassName = "Quindle";
// A startup-notification message travels in client messages of this many bytes.
constexpr std::size_t kStartupChunk = 20;
constexpr std::size_t kMaxHostName = 256;
constexpr int kKeycodes = 256;

// The Motif window manager hints: which functions and decorations the frame offers.
constexpr long kMwmHintsFunctions = 1L << 0;
constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFuncMove = 1L << 2;
constexpr long kMwmDecorBorder = 1L << 1;
constexpr long kMwmDecorTitle = 1L << 3;
constexpr int kMwmHintsLength = 5;  // flags, functions, decorations, input mode, status

// Xlib's default would print its own message here and end the process; the
// display notes the loss in its exit handler instead (see OpenX11Display).
int OnIOError(::Display*) { return 0; }

// A failed request (a window gone in the meantime, say) is reported and
// survived; the default handler would end the process.
int OnProtocolError(::Display* display, XErrorEvent* error) {
  std::array<char, 256> text{};
  XGetErrorText(display, error->error_code, text.data(), static_cast<int>(text.size()));
  std::fprintf(stderr, "X request %d failed: %s\n", error->request_code, text.data());
  return 0;
}

// Xft.dpi from the resource string the X server holds ("Xft.dpi:\t120\n"), if any.
// The startup-notification message that ends the launch `id`: its value
// quoted, with the quote and backslash escaped.
std::string StartupRemoveMessage(std::string_view id) {
  std::string message = "remove: ID=\"";
  for (char c : id) {
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
  return message;
}

std::optional<int> DpiFromResources(const char* resources) {
  if (resources == nullptr) return std::nullopt;
  constexpr std::string_view kKey = "Xft.dpi:";
  std::string_view text(resources);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(kKey)) continue;
    std::string value(line.substr(kKey.size()));
    char* parsed_end = nullptr;
    const double dpi = std::strtod(value.c_str(), &parsed_end);
    if (parsed_end != value.c_str() && dpi >= 1 && dpi <= kMaxDpi) return static_cast<int>(dpi + 0.5);  // to the nearest
  }
  return std::nullopt;
}

// [SECTION] Surfaces

struct Surface {
  Window window = 0;
  Size size;
};

class X11Display final : public runtime::Display {
 public:
  X11Display(::Display* display, std::array<Atom, kAtomCount> atoms, x11::DesktopScale::Atoms settings_atoms)
      : display_(display),
        screen_(DefaultScreen(display)),
        visual_(DefaultVisual(display, screen_)),
        depth_(DefaultDepth(display, screen_)),
        atoms_(atoms),
        // Asked now, answered while the program builds its first window; the
        // desktop settings' round trip below brings the answers in.
        placement_(std::in_place, XGetXCBConnection(display_), RootWindow(display_, screen_), atoms_[kNetWorkarea],
                   atoms_[kNetCurrentDesktop]),
        sender_(display, visual_, depth_),
        scale_(display, screen_, settings_atoms, DpiFromResources(XResourceManagerString(display))),
        gc_(DefaultGC(display, screen_)) {}

  // The launch that started the program, from DESKTOP_STARTUP_ID; it is
  // completed once the first window is on the screen.
  void SetStartupId(std::string id) { startup_id_ = std::move(id); }

  ~X11Display() override {
    for (auto& [id, surface] : surfaces_) Release(surface);
    placement_.reset();  // its answers belong to the connection
    XCloseDisplay(display_);
  }

  // Called by Xlib when the connection breaks; later Xlib calls on the
  // display do nothing.
  static void OnConnectionLost(::Display* display, void* self) {
    static_cast<X11Display*>(self)->lost_ = "lost the connection to the X display " + Shown(DisplayString(display));
  }

  SurfaceId CreateSurface(const SurfaceOptions& options) override;
  void DestroySurface(SurfaceId surface) override;
  void Present(SurfaceId surface, const Bitmap& frame, Rect area) override;
  void SetSurfaceIcon(SurfaceId surface, const Bitmap& icon) override;
  int ConnectionFd() const override { return ConnectionNumber(display_); }
  std::optional<InputEvent> NextInput() override;
  std::optional<std::string> Lost() const override { return lost_; }
  Point SurfaceOrigin(SurfaceId surface) const override;
  Size ScreenSize() const override {
    return {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
  }
  int Dpi() const override { return scale_.Current().dpi; }
  DeviceScale Scale() const override { return scale_.Current().scale; }
  void SetSurfaceScale(SurfaceId surface, int dpi, DeviceScale scale, Size client) override;
  Rect WorkArea(std::optional<Point> near) const override;
  std::optional<Rect> SurfaceArea(SurfaceId surface) const override;
  void Sync() { XSync(display_, False); }

 private:
  void SetHints(Window window, const SurfaceOptions& options);
  void SetProcessHints(Window window);
  void CompleteStartup(Window window);
  x11::PlacementFacts AskPlacement() const;
  std::vector<Monitor> Monitors(const x11::PlacementFacts& facts) const;
  void SetTitle(Window window, const std::string& title);
  void Release(Surface& surface) {
    if (surface.window != 0) XDestroyWindow(display_, surface.window);
    surface = {};
  }
  // The surface's window while it exists: another client may destroy it.
  Window LiveWindow(SurfaceId id) const {
    auto found = surfaces_.find(id);
    return found == surfaces_.end() || lost_ ? 0 : found->second.window;
  }
  SurfaceId SurfaceOf(Window window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : found->second;
  }
  std::optional<InputEvent> Translate(XEvent& event);
  // Whether `event` was about the desktop's scale settings; a change of
  // them queues a ScaleChanged for every surface.
  bool FollowDesktopScale(const XEvent& event);
  // A key press (a repeat when the key is already down), or the key's
  // fields of a release.
  InputEvent TranslateKey(XKeyEvent& event, SurfaceId surface);
  std::optional<InputEvent> TranslateKeyRelease(XKeyEvent& event, SurfaceId surface);
  std::optional<InputEvent> TranslateActivation(const XFocusChangeEvent& event, SurfaceId surface);
  bool AnswerPing(const XClientMessageEvent& event);

  ::Display* display_;
  int screen_;
  Visual* visual_;
  int depth_;
  std::array<Atom, kAtomCount> atoms_;
  // The questions asked when the display opened, until the first placement reads them.
  mutable std::optional<x11::PlacementQuery> placement_;
  x11::FrameSender sender_;
  x11::DesktopScale scale_;
  GC gc_;
  std::deque<InputEvent> pending_;  // made by the display itself: ScaleChanged
  SurfaceId next_id_ = 1;
  std::map<SurfaceId, Surface> surfaces_;
  std::map<Window, SurfaceId> windows_;
  std::optional<std::string> lost_;
  bool presented_ = false;  // a frame has been sent
  bool detectable_repeat_asked_ = false;
  std::array<bool, kKeycodes> keys_down_{};
  std::optional<std::string> startup_id_;
};

SurfaceId X11Display::CreateSurface(const SurfaceOptions& options) {
  const Size size = options.client;
  if (size.width <= 0 || size.height <= 0) return 0;
  const Point at = options.position.value_or(Point{0, 0});
  XSetWindowAttributes attributes{};
  attributes.background_pixel = sender_.Format().Pixel(kWindowFace);
  attributes.event_mask =
      ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
      FocusChangeMask | StructureNotifyMask;
  const Window window = XCreateWindow(
      display_, RootWindow(display_, screen_), at.x, at.y, static_cast<unsigned>(size.width),
      static_cast<unsigned>(size.height), 0, depth_, InputOutput, visual_, CWBackPixel | CWEventMask,
      &attributes);
  if (window == 0) return 0;
  Surface surface{window, size};
  SetHints(window, options);
  SetProcessHints(window);
  if (options.kind == SurfaceKind::MessageBox) {
    if (auto owner = surfaces_.find(options.owner); owner != surfaces_.end()) {
      XSetTransientForHint(display_, window, owner->second.window);
    }
  }
  SetTitle(window, options.title);
  XMapWindow(display_, window);
  if (startup_id_) CompleteStartup(window);
  XFlush(display_);
  const SurfaceId id = next_id_++;
  surfaces_.emplace(id, surface);
  windows_.emplace(window, id);
  return id;
}

void X11Display::SetHints(Window window, const SurfaceOptions& options) {
  // A fixed size; a given position is the client area's (static gravity).
  XSizeHints* size = XAllocSizeHints();
  size->flags = PMinSize | PMaxSize;
  size->min_width = size->max_width = options.client.width;
  size->min_height = size->max_height = options.client.height;
  if (options.position) {
    size->flags |= USPosition | PPosition | PWinGravity;
    size->x = options.position->x;
    size->y = options.position->y;
    size->win_gravity = StaticGravity;
  }
  XSetWMNormalHints(display_, window, size);
  XFree(size);

  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  XSetWMHints(display_, window, wm);
  XFree(wm);

  std::array<Atom, 2> protocols = {atoms_[kWmDeleteWindow], atoms_[kNetWmPing]};
  XSetWMProtocols(display_, window, protocols.data(), static_cast<int>(protocols.size()));

  const Atom type = atoms_[kNetWmWindowTypeDialog];
  XChangeProperty(display_, window, atoms_[kNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);

  // Move only: no close, resize, minimise or maximise, and no window menu.
  const std::array<long, kMwmHintsLength> motif = {kMwmHintsFunctions | kMwmHintsDecorations,
                                                   kMwmFuncMove, kMwmDecorBorder | kMwmDecorTitle, 0, 0};
  XChangeProperty(display_, window, atoms_[kMotifWmHints], atoms_[kMotifWmHints], 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif.data()), kMwmHintsLength);

  if (options.kind == SurfaceKind::MessageBox) {
    const Atom modal = atoms_[kNetWmStateModal];
    XChangeProperty(display_, window, atoms_[kNetWmState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
  }
}

void X11Display::SetProcessHints(Window window) {
  // Which program the window belongs to, for the window manager and the
  // desktop: its class, its process and the machine it runs on (which makes
  // the process id meaningful, so that a hung program can be ended).
  XClassHint* class_hint = XAllocClassHint();
  if (class_hint) {
    class_hint->res_name = const_cast<char*>(kClassInstance);
    class_hint->res_class = const_cast<char*>(kClassName);
    XSetClassHint(display_, window, class_hint);
    XFree(class_hint);
  }
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, window, atoms_[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  std::array<char, kMaxHostName + 1> host{};
  if (gethostname(host.data(), kMaxHostName) == 0) {
    XTextProperty machine{};
    machine.value = reinterpret_cast<unsigned char*>(host.data());
    machine.encoding = XA_STRING;
    machine.format = 8;
    machine.nitems = std::strlen(host.data());
    XSetWMClientMachine(display_, window, &machine);
  }
}

void X11Display::CompleteStartup(Window window) {
  // The startup-notification protocol: the message, with its ending zero
  // byte, in 20-byte client messages to the root window, the first of type
  // _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO.
  const std::string id = *std::exchange(startup_id_, std::nullopt);
  XChangeProperty(display_, window, atoms_[kNetStartupId], atoms_[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
  const std::string message = StartupRemoveMessage(id);
  const std::size_t length = message.size() + 1;  // with the zero byte
  const Window root = RootWindow(display_, screen_);
  for (std::size_t offset = 0; offset < length; offset += kStartupChunk) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display_;
    event.xclient.window = window;
    event.xclient.message_type = atoms_[offset == 0 ? kNetStartupInfoBegin : kNetStartupInfo];
    event.xclient.format = 8;
    const std::size_t count = std::min(kStartupChunk, length - offset);
    // c_str() supplies the ending zero byte; the rest of the chunk stays zero.
    std::memcpy(event.xclient.data.b, message.c_str() + offset, count);
    XSendEvent(display_, root, False, PropertyChangeMask, &event);
  }
}

void X11Display::SetTitle(Window window, const std::string& title) {
  // WM_NAME is Latin-1, which lacks the code page's 0x80-0x9F; those become '?'.
  std::string latin1;
  for (char c : title) {
    const char32_t code = Windows1252ToUnicode(static_cast<unsigned char>(c));
    latin1 += code <= 0xFF && (code < 0x80 || code > 0x9F) ? c : '?';
  }
  XChangeProperty(display_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  const std::string utf8 = Windows1252ToUtf8(title);
  XChangeProperty(display_, window, atoms_[kNetWmName], atoms_[kUtf8String], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void X11Display::DestroySurface(SurfaceId id) {
  auto found = surfaces_.find(id);
  assert(found != surfaces_.end() && "destroying a surface this display does not have");
  if (found == surfaces_.end()) return;
  windows_.erase(found->second.window);
  Release(found->second);
  surfaces_.erase(found);
  XFlush(display_);
}

Point X11Display::SurfaceOrigin(SurfaceId id) const {
  const Window window = LiveWindow(id);
  if (window == 0) return {};
  // The window manager may have moved the window: the server knows where it is.
  int x = 0;
  int y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, window, RootWindow(display_, screen_), 0, 0, &x, &y, &child)) return {};
  return {x, y};
}

void X11Display::SetSurfaceIcon(SurfaceId id, const Bitmap& icon) {
  const Window window = LiveWindow(id);
  if (window == 0 || icon.IsEmpty()) return;
  // Width, height, then each pixel as ARGB with straight alpha, row by row.
  // Xlib takes format-32 data as one unsigned long per item, whatever its width.
  std::vector<unsigned long> items;
  items.reserve(2 + icon.Pixels().size());
  items.push_back(static_cast<unsigned long>(icon.Width()));
  items.push_back(static_cast<unsigned long>(icon.Height()));
  for (Rgba p : icon.Pixels()) {
    items.push_back(static_cast<unsigned long>(p.a) << 24 | static_cast<unsigned long>(p.r) << 16 |
                    static_cast<unsigned long>(p.g) << 8 | static_cast<unsigned long>(p.b));
  }
  XChangeProperty(display_, window, atoms_[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
  XFlush(display_);  // the loop may wait next, with the icon still in Xlib's buffer
}

// [SECTION] Monitors

x11::PlacementFacts X11Display::AskPlacement() const {
  // The answers to the questions asked at the start describe the screen of
  // then: a program that opens its first window much later asks again.
  constexpr auto kStillCurrent = std::chrono::seconds(1);
  if (placement_) {
    std::optional<x11::PlacementFacts> facts;
    if (std::chrono::steady_clock::now() - placement_->AskedAt() < kStillCurrent) facts = placement_->Answer();
    placement_.reset();
    if (facts) return *facts;
  }
  return x11::PlacementQuery(XGetXCBConnection(display_), RootWindow(display_, screen_), atoms_[kNetWorkarea],
                             atoms_[kNetCurrentDesktop])
      .Answer();
}

// The monitors RandR 1.5 lists; where it lists none (an older server, or
// one without RandR), the heads Xinerama lists, which name no primary one.
std::vector<Monitor> X11Display::Monitors(const x11::PlacementFacts& facts) const {
  std::vector<Monitor> monitors;
  // _NET_WORKAREA spans all monitors; its part on each is that monitor's work area.
  auto add = [&](Rect area, bool primary) {
    if (!area.IsEmpty()) {
      monitors.push_back({area, facts.work_area ? facts.work_area->Intersected(area) : Rect{}, primary});
    }
  };
  for (std::size_t i = 0; i < facts.monitors.size(); ++i) add(facts.monitors[i], facts.primary == i);
  // Xinerama is asked only here, where RandR lists nothing: each question is a round trip.
  if (monitors.empty()) {
    for (Rect head : x11::XineramaHeads(display_)) add(head, false);
  }
  return monitors;
}

Rect X11Display::WorkArea(std::optional<Point> near) const {
  const Size screen = ScreenSize();
  const Rect whole{0, 0, screen.width, screen.height};
  const x11::PlacementFacts facts = AskPlacement();
  const std::vector<Monitor> monitors = Monitors(facts);
  if (monitors.empty()) {
    const Rect usable = facts.work_area ? facts.work_area->Intersected(whole) : Rect{};
    return usable.IsEmpty() ? whole : usable;
  }
  // Without a primary monitor, the pointer's monitor is the one in use.
  const bool has_primary = std::ranges::any_of(monitors, [](const Monitor& m) { return m.primary; });
  return ChooseWorkArea(monitors, near, near || has_primary ? Point{0, 0} : facts.pointer, whole);
}

std::optional<Rect> X11Display::SurfaceArea(SurfaceId id) const {
  auto found = surfaces_.find(id);
  if (found == surfaces_.end() || found->second.window == 0) return std::nullopt;
  Window child = 0;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(display_, found->second.window, RootWindow(display_, screen_), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return Rect{x, y, found->second.size.width, found->second.size.height};
}

// [SECTION] Presenting

void X11Display::Present(SurfaceId id, const Bitmap& frame, Rect area) {
  auto found = surfaces_.find(id);
  assert(found != surfaces_.end() && "presenting on a surface this display does not have");
  if (found == surfaces_.end() || found->second.window == 0) return;
  const Size size = found->second.size;
  const Rect clipped = area.Intersected(frame.Bounds()).Intersected({0, 0, size.width, size.height});
  if (clipped.IsEmpty()) return;
  sender_.Send(found->second.window, gc_, frame, clipped);
  XFlush(display_);
  presented_ = true;
}

// [SECTION] Input

std::optional<InputEvent> X11Display::NextInput() {
  if (presented_ && !detectable_repeat_asked_) {
    // With detectable auto-repeat a held key sends presses without releases
    // in between; a press of a key that is already down is then a repeat.
    // Where the server lacks it, or for a key read before this (none can be
    // typed into a window not yet shown), TranslateKeyRelease pairs them up
    // instead. Asked once the first frame is out: its three round trips to
    // the server need not hold the window back.
    detectable_repeat_asked_ = true;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
  }
  XEvent event;
  // XPending reads what the connection holds without blocking (and flushes
  // what waits to be sent); a broken connection calls OnConnectionLost.
  while (pending_.empty() && !lost_ && XPending(display_) > 0) {
    XNextEvent(display_, &event);
    if (FollowDesktopScale(event)) continue;
    if (auto input = Translate(event)) return input;
  }
  if (pending_.empty() || lost_) return std::nullopt;
  InputEvent input = std::move(pending_.front());
  pending_.pop_front();
  return input;
}

bool X11Display::FollowDesktopScale(const XEvent& event) {
  const int dpi = scale_.Current().dpi;
  const DeviceScale scale = scale_.Current().scale;
  if (!scale_.Handle(event)) return false;
  if (scale_.Current().dpi == dpi && scale_.Current().scale == scale) return true;
  // Every window is laid out again at the new settings; each answers with SetSurfaceScale.
  for (const auto& [id, surface] : surfaces_) {
    if (surface.window == 0) continue;
    InputEvent input;
    input.type = InputEvent::Type::ScaleChanged;
    input.surface = id;
    input.dpi = scale_.Current().dpi;
    input.scale = scale_.Current().scale;
    pending_.push_back(std::move(input));
  }
  return true;
}

void X11Display::SetSurfaceScale(SurfaceId id, int dpi, DeviceScale scale, Size client) {
  (void)dpi;
  (void)scale;
  auto found = surfaces_.find(id);
  if (found == surfaces_.end() || found->second.window == 0 || lost_ || client.width <= 0 || client.height <= 0) {
    return;
  }
  Surface& surface = found->second;
  if (client == surface.size) return;
  // Still a fixed size, the new one; the window manager keeps the frame's corner where it was.
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = PMinSize | PMaxSize;
    size->min_width = size->max_width = client.width;
    size->min_height = size->max_height = client.height;
    XSetWMNormalHints(display_, surface.window, size);
    XFree(size);
  }
  XResizeWindow(display_, surface.window, static_cast<unsigned>(client.width), static_cast<unsigned>(client.height));
  XFlush(display_);
  surface.size = client;
}

std::optional<InputEvent> X11Display::Translate(XEvent& event) {
  const SurfaceId surface = SurfaceOf(event.xany.window);
  if (surface == 0) {
    // A key that went down in a window since destroyed (Enter on a message
    // box) comes up there: it is up all the same, and its next press is new.
    if (event.type == KeyRelease && event.xkey.keycode < kKeycodes) keys_down_[event.xkey.keycode] = false;
    return std::nullopt;
  }
  InputEvent input;
  input.surface = surface;
  switch (event.type) {
    case MotionNotify: {
      // Of motions that follow each other in the queue only the last matters;
      // a motion behind a button event stays behind it.
      XEvent next;
      while (XEventsQueued(display_, QueuedAlready) > 0) {
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xany.window != event.xany.window) break;
        XNextEvent(display_, &event);
      }
      input.type = InputEvent::Type::MouseMove;
      input.position = {event.xmotion.x, event.xmotion.y};
      return input;
    }
    case ButtonPress:
    case ButtonRelease:
      if (event.xbutton.button != Button1) return std::nullopt;
      input.type = event.type == ButtonPress ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
      input.position = {event.xbutton.x, event.xbutton.y};
      return input;
    case KeyPress:
      return TranslateKey(event.xkey, surface);
    case KeyRelease:
      return TranslateKeyRelease(event.xkey, surface);
    case FocusIn: {
      // A key released while another window had the keyboard sent us no
      // release; which keys are down is taken afresh from the server, so that
      // its next press is not taken for a repeat. A key still held stays down.
      // FIXME: without a window manager (the focus following the pointer) a
      // release over another client's window is lost without a FocusIn, and
      // the key's next press here counts as a repeat.
      std::array<char, kKeycodes / 8> keymap{};
      XQueryKeymap(display_, keymap.data());
      for (int code = 0; code < kKeycodes; ++code) {
        keys_down_[static_cast<std::size_t>(code)] = (keymap[static_cast<std::size_t>(code / 8)] >> (code % 8)) & 1;
      }
      return TranslateActivation(event.xfocus, surface);
    }
    case FocusOut:
      return TranslateActivation(event.xfocus, surface);
    case ClientMessage:
      if (AnswerPing(event.xclient)) return std::nullopt;
      if (event.xclient.message_type != atoms_[kWmProtocols] || event.xclient.format != 32 ||
          static_cast<Atom>(event.xclient.data.l[0]) != atoms_[kWmDeleteWindow]) {
        return std::nullopt;
      }
      input.type = InputEvent::Type::CloseRequest;
      return input;
    case DestroyNotify: {
      // Another client destroyed the window (we forget ours before destroying them).
      if (event.xdestroywindow.window != event.xdestroywindow.event) return std::nullopt;
      windows_.erase(event.xdestroywindow.window);
      surfaces_[surface].window = 0;
      input.type = InputEvent::Type::Destroyed;
      return input;
    }
    case kXExpose: {
      // One Expose per burst: the surface is presented whole again anyway.
      if (event.xexpose.count > 0) return std::nullopt;
      while (XCheckTypedWindowEvent(display_, event.xany.window, kXExpose, &event)) {
      }
      input.type = InputEvent::Type::Expose;
      return input;
    }
    default:
      return std::nullopt;
  }
}

bool X11Display::AnswerPing(const XClientMessageEvent& event) {
  if (event.message_type != atoms_[kWmProtocols] || event.format != 32 ||
      static_cast<Atom>(event.data.l[0]) != atoms_[kNetWmPing]) {
    return false;
  }
  // The window manager asks whether the program still answers: the same
  // message goes back, to the root window.
  XEvent reply{};
  reply.xclient = event;
  reply.xclient.window = RootWindow(display_, screen_);
  XSendEvent(display_, reply.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  XFlush(display_);
  return true;
}

std::optional<InputEvent> X11Display::TranslateActivation(const XFocusChangeEvent& event, SurfaceId surface) {
  // The window manager gives a window the keyboard when it makes it the
  // active one (_NET_ACTIVE_WINDOW): focus moving inside the window, or
  // a grab that only borrows the keyboard for a moment (a key binding of the
  // window manager's, a menu), changes nothing the desktop would show.
  if (event.detail == NotifyInferior || event.detail == NotifyPointer || event.mode == NotifyGrab ||
      event.mode == NotifyUngrab) {
    return std::nullopt;
  }
  InputEvent input;
  input.type = InputEvent::Type::Activation;
  input.surface = surface;
  input.active = event.type == FocusIn;
  return input;
}

std::optional<InputEvent> X11Display::TranslateKeyRelease(XKeyEvent& event, SurfaceId surface) {
  // Without detectable auto-repeat a held key sends a release and a press
  // with the same time stamp for each repeat: the pair is one repeated press.
  if (XEventsQueued(display_, QueuedAfterReading) > 0) {
    XEvent next;
    XPeekEvent(display_, &next);
    if (next.type == KeyPress && next.xkey.keycode == event.keycode && next.xkey.time == event.time &&
        next.xany.window == event.window) {
      XNextEvent(display_, &next);
      return TranslateKey(next.xkey, surface);
    }
  }
  if (event.keycode < kKeycodes && !event.send_event) keys_down_[event.keycode] = false;
  InputEvent input = TranslateKey(event, surface);
  input.type = InputEvent::Type::KeyUp;
  input.repeat = false;
  input.text.clear();
  return input;
}

InputEvent X11Display::TranslateKey(XKeyEvent& event, SurfaceId surface) {
  std::array<char, kKeyTextBytes> text{};
  KeySym keysym = NoSymbol;
  const int length = XLookupString(&event, text.data(), static_cast<int>(text.size()), &keysym, nullptr);
  InputEvent input;
  input.type = InputEvent::Type::KeyDown;
  input.surface = surface;
  input.shift = (event.state & ShiftMask) != 0;
  // Auto-repeat comes from the server, never from another client's
  // XSendEvent: a sent press is no repeat and leaves the held keys alone,
  // since its release may never be sent (the window it went to closed).
  if (event.type == KeyPress && event.keycode < kKeycodes && !event.send_event) {
    input.repeat = std::exchange(keys_down_[event.keycode], true);
  }
  if (length > 0) input.text.assign(text.data(), static_cast<std::size_t>(length));
  input.keysym = static_cast<std::uint32_t>(keysym);
  // Xlib's names of Unicode symbols are made for each call and never freed:
  // those keys type text, which names them instead.
  if (keysym != NoSymbol && keysym < 0x01000000) {
    if (const char* name = XKeysymToString(keysym)) input.key_name = name;
  }
  input.keycode = event.keycode;
  input.modifiers = event.state;
  switch (keysym) {
    case XK_Tab: input.key = Key::Tab; break;
    case XK_ISO_Left_Tab: input.key = Key::Tab; input.shift = true; break;
    case XK_Return:
    case XK_KP_Enter: input.key = Key::Enter; break;
    case XK_Escape: input.key = Key::Escape; break;
    case XK_space:
    case XK_KP_Space: input.key = Key::Space; break;
    case XK_Left:
    case XK_KP_Left: input.key = Key::Left; break;
    case XK_Right:
    case XK_KP_Right: input.key = Key::Right; break;
    case XK_Up:
    case XK_KP_Up: input.key = Key::Up; break;
    case XK_Down:
    case XK_KP_Down: input.key = Key::Down; break;
    default: input.key = Key::Other; break;
  }
  return input;
}

std::string ScreensText(int screen, int count) {
  return ": it has no screen " + std::to_string(screen) + " (" + std::to_string(count) +
         (count == 1 ? " screen)" : " screens)");
}

// Why Xlib refused `name` when that was its screen number: the display
// without the screen is opened to count the screens. Empty when it opens
// no better that way.
std::string MissingScreen(const std::string& name) {
  const std::size_t colon = name.rfind(':');
  const std::size_t dot = name.rfind('.');
  if (colon == std::string::npos || dot == std::string::npos || dot < colon) return {};
  const int screen = std::atoi(name.c_str() + dot + 1);  // checked digits within an int's range
  auto opened = OpenXDisplayWithin(name.substr(0, dot).c_str(), kXServerAnswerBound);
  if (!opened) return {};
  const int count = ScreenCount(*opened);
  XCloseDisplay(*opened);
  return screen >= count ? ScreensText(screen, count) : std::string();
}

}  // namespace

std::expected<std::unique_ptr<Display>, std::string> OpenX11Display() {
  XSetIOErrorHandler(OnIOError);
  XSetErrorHandler(OnProtocolError);
  const char* name = XDisplayName(nullptr);
  if (name == nullptr || *name == '\0') return std::unexpected("cannot open display: DISPLAY is not set");
  const std::string shown = Shown(name);
  if (auto problem = DisplayNameProblem(name)) {
    return std::unexpected("cannot open display " + shown + ": " + *problem);
  }
  auto opened = OpenXDisplayWithin(nullptr, kXServerAnswerBound);
  if (!opened) {
    if (opened.error() == XConnectFailure::NoAnswer) {
      return std::unexpected("cannot open display " + shown + ": the X server did not answer within " +
                             std::to_string(kXServerAnswerBound.count() / 1000) + " s");
    }
    return std::unexpected("cannot open display " + shown + MissingScreen(name));
  }
  ::Display* display = *opened;
  // Xlib takes a screen number beyond the server's for a failure, but a
  // negative one (from a socket path's name) it takes as it is.
  if (const int screen = DefaultScreen(display); screen < 0 || screen >= ScreenCount(display)) {
    const int count = ScreenCount(display);
    XCloseDisplay(display);
    return std::unexpected("cannot open display " + shown + ScreensText(screen, count));
  }
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  if (visual->c_class != TrueColor) {
    XCloseDisplay(display);
    return std::unexpected("the display " + shown + " has no TrueColor visual");
  }
  // The display's atoms and the desktop settings' in one round trip, which
  // also brings the answer whether the server has RandR.
  x11::PrefetchPlacementExtensions(XGetXCBConnection(display));
  std::string selection = x11::DesktopScale::SelectionAtom(DefaultScreen(display));
  std::array<char*, kAtomCount + 3> names{};
  std::ranges::transform(kAtomNames, names.begin(), [](const char* name) { return const_cast<char*>(name); });
  names[kAtomCount] = selection.data();
  names[kAtomCount + 1] = const_cast<char*>(x11::DesktopScale::kSettingsAtom);
  names[kAtomCount + 2] = const_cast<char*>(x11::DesktopScale::kManagerAtom);
  std::array<Atom, kAtomCount + 3> interned{};
  XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, interned.data());
  std::array<Atom, kAtomCount> atoms{};
  std::copy_n(interned.begin(), kAtomCount, atoms.begin());
  const x11::DesktopScale::Atoms settings_atoms{interned[kAtomCount], interned[kAtomCount + 1],
                                                interned[kAtomCount + 2]};
  auto x11 = std::make_unique<X11Display>(display, atoms, settings_atoms);
  XSetIOErrorExitHandler(display, &X11Display::OnConnectionLost, x11.get());
  // The launch is the program's alone: programs it might start do not inherit it.
  if (const char* startup_id = std::getenv("DESKTOP_STARTUP_ID"); startup_id != nullptr && *startup_id != '\0') {
    x11->SetStartupId(startup_id);
  }
  unsetenv("DESKTOP_STARTUP_ID");
  return x11;
}

void SyncX11Display(Display& display) {
  if (auto* x11 = dynamic_cast<X11Display*>(&display)) x11->Sync();
}

}  // namespace runtime
