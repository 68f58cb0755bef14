// Keysyms to the runtime's keys, and typed text to its code page.
#include "runtime/display/wayland/KeyMapping.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "runtime/paint/Windows1252.h"

namespace runtime::wayland {

Key KeyFromKeysym(std::uint32_t keysym) {
  switch (keysym) {
    // ISO_Left_Tab is Tab here too; callers tell the shifted one apart with IsBackTab.
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab: return Key::Tab;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return Key::Enter;
    case XKB_KEY_Escape: return Key::Escape;
    case XKB_KEY_space:
    case XKB_KEY_KP_Space: return Key::Space;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return Key::Left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return Key::Right;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return Key::Up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return Key::Down;
    default: return Key::Other;
  }
}

bool IsBackTab(std::uint32_t keysym) { return keysym == XKB_KEY_ISO_Left_Tab; }

namespace {

// One UTF-8 sequence from `text` at `at`, moving `at` past it; U+FFFD when malformed.
char32_t DecodeOne(std::string_view text, std::size_t& at) {
  constexpr char32_t kBad = 0xFFFD;
  // The lead byte is consumed even when the sequence turns out malformed, so the caller's loop
  // always moves forward by at least one byte.
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t code = 0;
  // The lead's high bits give the number of continuation bytes: 110xxxxx one, 1110xxxx two,
  // 11110xxx three; a lone continuation byte (10xxxxxx) or a lead from 0xF8 up is malformed.
  if ((lead & 0xE0) == 0xC0) { more = 1; code = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { more = 2; code = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { more = 3; code = lead & 0x07; }
  else return kBad;
  for (int i = 0; i < more; ++i) {
    if (at >= text.size()) return kBad;
    const auto next = static_cast<unsigned char>(text[at]);
    // A byte that is not a continuation is left unconsumed and read again as the next lead:
    // "\xC3A" gives U+FFFD, then 'A'.
    if ((next & 0xC0) != 0x80) return kBad;
    // Six payload bits per continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
    ++at;
  }
  return code;
}

}  // namespace

std::string TextInCodePage(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t code = DecodeOne(utf8, at);
    char byte = '?';
    // The whole code page is searched for a byte that maps to the character, the lowest match
    // winning; a character no byte maps to keeps the '?'.
    for (int candidate = 0; candidate < 256; ++candidate) {
      if (Windows1252ToUnicode(static_cast<unsigned char>(candidate)) == code) {
        byte = static_cast<char>(candidate);
        break;
      }
    }
    out += byte;
  }
  return out;
}

}  // namespace runtime::wayland
