// The seat: pointer, keyboard with xkbcommon, key repeat and the cursor theme.
#include "runtime/display/wayland/WaylandSeat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <cstring>

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "runtime/display/wayland/KeyMapping.h"
#include "runtime/display/wayland/KeyRepeat.h"
#include "runtime/display/wayland/SurfaceScale.h"

namespace runtime::wayland {
namespace {

constexpr int kDefaultCursorSize = 24;
constexpr std::uint32_t kEvdevToXkb = 8;  // xkb keycodes are evdev codes plus 8
constexpr std::size_t kKeyTextBytes = 32;
// The longest key name xkbcommon gives ("XF86MonBrightnessCycle" and the like), with room to spare.
constexpr std::size_t kKeyNameBytes = 64;

// Anything outside 1 to 256 falls back to the default, including an unset variable and text that
// atoi reads as 0: "abc" gives 24.
int CursorSize() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const int parsed = size ? std::atoi(size) : 0;
  return parsed > 0 && parsed <= 256 ? parsed : kDefaultCursorSize;
}

}  // namespace

// Everything the listeners touch. Its address is the data pointer of the seat, pointer and
// keyboard listeners, so it lives on the heap behind `Seat::state_` and never moves.
struct Seat::State {
  SeatHost host;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  // 0 when the pointer is on no window's surface: then `pointer_on_frame` or nothing holds it.
  SurfaceId pointer_focus = 0;
  // The pointer is on a surface that is no window's (a title bar), there.
  wl_surface* pointer_on_frame = nullptr;
  // Surface-local coordinates on whatever surface the pointer is on, kept for `frame_press`, which
  // wants the title bar's own units and not device ones.
  double frame_x = 0;
  double frame_y = 0;
  SurfaceId keyboard_focus = 0;
  // The keyboard is on a surface of a window's frame: the window is looked
  // up at each key, since the compositor may tell which one is active later.
  wl_surface* keyboard_on_frame = nullptr;
  // Button events carry no position, so MouseDown and MouseUp reuse the last one seen in device
  // units.
  Point last_position;

  xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = nullptr;
  xkb_state* keys = nullptr;  // the keymap's state: modifiers and group
  KeyRepeat repeat;

  wl_shm* shm = nullptr;
  wl_cursor_theme* cursor_theme = nullptr;
  wl_cursor* cursor = nullptr;
  wl_surface* cursor_surface = nullptr;

  // The pointer and keyboard are released before the seat they were got from; the xkb objects are
  // unreferenced state first, then keymap, then context.
  ~State() {
    ReleasePointer();
    ReleaseKeyboard();
    if (cursor_surface) wl_surface_destroy(cursor_surface);
    if (cursor_theme) wl_cursor_theme_destroy(cursor_theme);
    if (keys) xkb_state_unref(keys);
    if (keymap) xkb_keymap_unref(keymap);
    if (xkb) xkb_context_unref(xkb);
    // From the seat version that has the release request, the compositor is told to drop the seat;
    // below it only the client-side proxy is destroyed.
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
      wl_seat_release(seat);
    } else {
      wl_seat_destroy(seat);
    }
  }

  // Clearing `pointer_focus` as well keeps a later event from naming a surface on a pointer that
  // is gone.
  void ReleasePointer() {
    if (!pointer) return;
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
      wl_pointer_release(pointer);
    } else {
      wl_pointer_destroy(pointer);
    }
    pointer = nullptr;
    pointer_focus = 0;
  }

  // Repeat is stopped here as well, so a key held when the keyboard capability goes does not
  // repeat forever.
  void ReleaseKeyboard() {
    if (!keyboard) return;
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
      wl_keyboard_release(keyboard);
    } else {
      wl_keyboard_destroy(keyboard);
    }
    keyboard = nullptr;
    keyboard_focus = 0;
    keyboard_on_frame = nullptr;
    repeat.Stop();
  }

  // A surface of 0 is dropped here, so callers can pass a focus without checking it first.
  void Emit(InputEvent::Type type, SurfaceId surface, Point position = {}) {
    if (surface == 0) return;
    InputEvent input;
    input.type = type;
    input.surface = surface;
    input.position = position;
    host.emit(std::move(input));
  }

  // A key event for the key with evdev code `code`, as the keymap types it now.
  void EmitKey(std::uint32_t code, InputEvent::Type type, bool repeated) {
    // For a frame the window is looked up now, not at enter. Without a window or a keymap the key
    // is dropped.
    const SurfaceId target = keyboard_on_frame ? host.key_window_of(keyboard_on_frame) : keyboard_focus;
    if (target == 0 || keys == nullptr) return;
    // For example, evdev code 30 becomes xkb keycode 38.
    const xkb_keycode_t keycode = code + kEvdevToXkb;
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(keys, keycode);
    InputEvent input;
    input.type = type;
    input.surface = target;
    input.key = KeyFromKeysym(keysym);
    input.shift = IsBackTab(keysym) ||
                  xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    input.repeat = repeated;
    input.keysym = keysym;
    std::array<char, kKeyNameBytes> name{};
    // `key_name` is set only when xkbcommon writes a name; for an invalid keysym it stays unset.
    if (xkb_keysym_get_name(keysym, name.data(), name.size()) > 0) input.key_name = name.data();
    input.keycode = keycode;
    input.modifiers = xkb_state_serialize_mods(keys, XKB_STATE_MODS_EFFECTIVE);
    // Repeats go through here too, as KeyDown, so a held key types its text again at each repeat.
    if (type == InputEvent::Type::KeyDown) {
      std::array<char, kKeyTextBytes> text{};
      const int length = xkb_state_key_get_utf8(keys, keycode, text.data(), text.size());
      // The return value is the length the whole text needs, so a value of 32 or more means it was
      // cut short, and then no text is sent rather than a part of it.
      if (length > 0 && static_cast<std::size_t>(length) < text.size()) {
        input.text = TextInCodePage({text.data(), static_cast<std::size_t>(length)});
      }
    }
    host.emit(std::move(input));
  }

  // The theme is loaded when the pointer first enters, when the outputs' scale is known.
  void LoadCursor(int scale) {
    // The size is in buffer pixels, so at scale 2 the default 24 loads 48-pixel images. A null
    // theme name asks libwayland-cursor for its default theme.
    cursor_theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize() * scale, shm);
    if (!cursor_theme) return;
    cursor = wl_cursor_theme_get_cursor(cursor_theme, "left_ptr");
    // Themes differ in which name they give the arrow, so "default" is tried when "left_ptr" is
    // missing.
    if (!cursor) cursor = wl_cursor_theme_get_cursor(cursor_theme, "default");
  }

  void ShowCursor(std::uint32_t serial) {
    // The scale is at least 1, so the hotspot division below never divides by zero.
    const int scale = std::max(1, host.cursor_scale());
    // The theme is loaded once, at the scale of the first enter; a later scale change reuses the
    // same images.
    if (!cursor_theme) LoadCursor(scale);
    // Missing any of these, this client sets no cursor.
    if (!pointer || !cursor || cursor->image_count == 0 || !cursor_surface) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    // The hotspot is in image pixels and the request takes surface units: a hotspot of 10 at scale
    // 2 becomes 5.
    wl_pointer_set_cursor(pointer, serial, cursor_surface, static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
    wl_surface_set_buffer_scale(cursor_surface, scale);
    wl_surface_attach(cursor_surface, buffer, 0, 0);
    wl_surface_damage_buffer(cursor_surface, 0, 0, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height));
    wl_surface_commit(cursor_surface);
  }

  // Turns surface-local fixed-point coordinates into device units with that window's scale in
  // 120ths.
  Point Position(SurfaceId surface, wl_fixed_t x, wl_fixed_t y) const {
    return DeviceFromSurface(wl_fixed_to_double(x), wl_fixed_to_double(y), host.scale_of(surface));
  }
};

namespace {

using State = Seat::State;

// [SECTION] Pointer

void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto* state = static_cast<State*>(data);
  // The compositor may send a null surface, for one already destroyed; that counts as no window.
  state->pointer_focus = surface ? state->host.surface_of(surface) : 0;
  // A surface that is not a window's is taken to be a frame; it gets no MouseMove, only the
  // coordinates kept above.
  state->pointer_on_frame = state->pointer_focus == 0 ? surface : nullptr;
  state->frame_x = wl_fixed_to_double(x);
  state->frame_y = wl_fixed_to_double(y);
  // The cursor is set at every enter, with that enter's serial, since set_cursor is valid only
  // with the serial of an enter.
  if (surface) state->ShowCursor(serial);
  if (state->pointer_focus == 0) return;
  state->last_position = state->Position(state->pointer_focus, x, y);
  state->Emit(InputEvent::Type::MouseMove, state->pointer_focus, state->last_position);
}

// No event is emitted for leaving; the focus is only cleared, so motion before the next enter goes
// nowhere.
void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  auto* state = static_cast<State*>(data);
  state->pointer_focus = 0;
  state->pointer_on_frame = nullptr;
}

void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* state = static_cast<State*>(data);
  state->frame_x = wl_fixed_to_double(x);
  state->frame_y = wl_fixed_to_double(y);
  // Motion over a frame updates `frame_x` and `frame_y` only.
  if (state->pointer_focus == 0) return;
  state->last_position = state->Position(state->pointer_focus, x, y);
  state->Emit(InputEvent::Type::MouseMove, state->pointer_focus, state->last_position);
}

void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
                   std::uint32_t pressed) {
  auto* state = static_cast<State*>(data);
  // A press of any button on a frame goes to the host and no further; its release, and any press
  // when the host has no `frame_press`, fall through and are dropped by Emit, since
  // `pointer_focus` is 0 there.
  if (state->pointer_on_frame && pressed == WL_POINTER_BUTTON_STATE_PRESSED && state->host.frame_press) {
    state->host.frame_press(state->pointer_on_frame, state->seat, serial, button, state->frame_x, state->frame_y);
    return;
  }
  // Only the left button becomes MouseDown or MouseUp.
  if (button != BTN_LEFT) return;
  state->Emit(pressed == WL_POINTER_BUTTON_STATE_PRESSED ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp,
              state->pointer_focus, state->last_position);
}

// Every slot of a listener must hold a function, because libwayland calls an event's slot without
// checking it; these events are read and ignored.
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// The last two slots take the same arguments, so one empty function fills both.
const wl_pointer_listener kPointerListener = {PointerEnter,      PointerLeave,    PointerMotion,
                                              PointerButton,     PointerAxis,     PointerFrame,
                                              PointerAxisSource, PointerAxisStop, PointerAxisDiscrete,
                                              PointerAxisDiscrete};

// [SECTION] Keyboard

void KeyboardKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto* state = static_cast<State*>(data);
  // The event hands the descriptor over, so it is closed on every path, including a format this
  // code cannot read.
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
    close(fd);
    return;
  }
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid after its descriptor is closed, so closing first leaves one fewer
  // early return to clean up.
  close(fd);
  if (mapped == MAP_FAILED) return;
  // The keymap is a string that may or may not end with its NUL within `size`.
  const std::string text(static_cast<const char*>(mapped), strnlen(static_cast<const char*>(mapped), size));
  munmap(mapped, size);
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(state->xkb, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  // When the new keymap fails to compile, the old keymap and state stay in use.
  if (!keymap) return;
  xkb_state* keys = xkb_state_new(keymap);
  if (!keys) {
    xkb_keymap_unref(keymap);
    return;
  }
  // The old keymap and state are dropped only once both new ones exist.
  if (state->keys) xkb_state_unref(state->keys);
  if (state->keymap) xkb_keymap_unref(state->keymap);
  state->keymap = keymap;
  state->keys = keys;
  // A held key is stopped, since its code may type something else under the new keymap.
  state->repeat.Stop();
}

// The compositor gives a toplevel the keyboard when it activates it: the
// window (its title bar included) is the desktop's active one until it leaves.
SurfaceId KeyWindow(const State& state) {
  return state.keyboard_on_frame ? state.host.key_window_of(state.keyboard_on_frame) : state.keyboard_focus;
}

void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  auto* state = static_cast<State*>(data);
  state->keyboard_focus = surface ? state->host.surface_of(surface) : 0;
  // A surface that is not a window's is taken as a frame; a null surface clears both.
  state->keyboard_on_frame = surface && state->keyboard_focus == 0 ? surface : nullptr;
  // Activation is emitted only when a window is found; a frame whose window the host does not know
  // gives no event.
  if (const SurfaceId window = KeyWindow(*state)) {
    InputEvent input;
    input.type = InputEvent::Type::Activation;
    input.surface = window;
    input.active = true;
    state->host.emit(std::move(input));
  }
}

void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
  auto* state = static_cast<State*>(data);
  // This is emitted before the focus is cleared, since KeyWindow reads that focus.
  state->Emit(InputEvent::Type::Activation, KeyWindow(*state));  // `active` false
  state->keyboard_focus = 0;
  state->keyboard_on_frame = nullptr;
  state->repeat.Stop();
}

void KeyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t pressed) {
  auto* state = static_cast<State*>(data);
  if (pressed == WL_KEYBOARD_KEY_STATE_PRESSED) {
    state->EmitKey(key, InputEvent::Type::KeyDown, false);
    // Only keys that the keymap marks as repeating start a repeat, and there is none before a
    // keymap arrives.
    if (state->keymap && xkb_keymap_key_repeats(state->keymap, key + kEvdevToXkb)) {
      state->repeat.Press(key, std::chrono::steady_clock::now());
    }
  } else {
    // The repeat stops before KeyUp goes out, so no repeated KeyDown can follow the release.
    state->repeat.Release(key);
    state->EmitKey(key, InputEvent::Type::KeyUp, false);
  }
}

void KeyboardModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                       std::uint32_t locked, std::uint32_t group) {
  auto* state = static_cast<State*>(data);
  // The single group goes in as the locked layout, with no depressed or latched layout. Before any
  // keymap arrives, the event is ignored.
  if (state->keys) xkb_state_update_mask(state->keys, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  // The values go to KeyRepeat as the compositor sends them; what they mean there is KeyRepeat's
  // to decide.
  static_cast<State*>(data)->repeat.SetRate(rate, delay);
}

const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeatInfo};

// [SECTION] Seat

void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  // Capabilities can be sent again at any time: a device is taken only when it is newly present
  // and released when it is gone, so a returning device gets a fresh proxy.
  auto* state = static_cast<State*>(data);
  const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (has_pointer && !state->pointer) {
    state->pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(state->pointer, &kPointerListener, state);
  } else if (!has_pointer) {
    state->ReleasePointer();
  }
  if (has_keyboard && !state->keyboard) {
    state->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(state->keyboard, &kKeyboardListener, state);
  } else if (!has_keyboard) {
    state->ReleaseKeyboard();
  }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

}  // namespace

// The listener data is the heap State, whose address does not change for as long as the Seat
// lives. One cursor surface serves every enter.
Seat::Seat(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, SeatHost host) : state_(std::make_unique<State>()) {
  state_->host = std::move(host);
  state_->seat = seat;
  state_->shm = shm;
  state_->cursor_surface = wl_compositor_create_surface(compositor);
  wl_seat_add_listener(seat, &kSeatListener, state_.get());
}

Seat::~Seat() = default;

std::optional<std::chrono::steady_clock::time_point> Seat::NextWake() const { return state_->repeat.NextWake(); }

void Seat::EmitDueRepeat(std::chrono::steady_clock::time_point now) {
  // At most one repeat is emitted per call, with `repeated` set; it goes to whichever window has
  // the keyboard now.
  if (auto key = state_->repeat.TakeDue(now)) state_->EmitKey(*key, InputEvent::Type::KeyDown, true);
}

// After this, a later leave for the surface emits nothing, since the focus it would read is
// already 0.
void Seat::Forget(SurfaceId surface) {
  if (state_->pointer_focus == surface) state_->pointer_focus = 0;
  const bool typed_to = state_->keyboard_focus == surface ||
                        (state_->keyboard_on_frame && state_->host.key_window_of(state_->keyboard_on_frame) == surface);
  if (typed_to) {
    state_->keyboard_focus = 0;
    state_->keyboard_on_frame = nullptr;  // the window's frame goes with it
    state_->repeat.Stop();
  }
}

}  // namespace runtime::wayland
