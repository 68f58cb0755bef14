// What a keysym and the text xkbcommon gives for it are to the runtime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/display/Display.h"

namespace runtime::wayland {

// The runtime's key for an xkb keysym; Key::Other for any key it has no name for.
Key KeyFromKeysym(std::uint32_t keysym);
// Whether the keysym is the shifted Tab (ISO_Left_Tab), which is Tab with Shift.
bool IsBackTab(std::uint32_t keysym);
// UTF-8 text in the runtime's code page; a character the code page lacks
// becomes '?', a malformed sequence too.
std::string TextInCodePage(std::string_view utf8);

}  // namespace runtime::wayland
