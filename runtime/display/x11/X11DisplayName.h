// Display names from the environment: checked before Xlib reads them, and shown safely in messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// Messages show at most this many bytes of a display name.
inline constexpr std::size_t kMaxShownName = 64;

// Why `name` must not be handed to Xlib, or nothing when it may be tried.
// Xlib reads the display and screen numbers after the last ':' with strtoul,
// which takes "-1" for a huge number that then wraps to a negative screen,
// and reads the screen array at that index unchecked. A number here must be
// plain decimal digits, the screen one within the range of an int. Names
// that are socket paths ("/path", "unix:/path") are left to Xlib, and the
// screen it chose is checked once the display is open.
std::optional<std::string> DisplayNameProblem(std::string_view name);

// `text` as one line of a message: control characters, DEL and the backslash
// escaped (\n, \t, \x1b, \\), cut to `limit` bytes of the original with "..."
// when longer.
std::string Shown(std::string_view text, std::size_t limit = kMaxShownName);

}  // namespace runtime
