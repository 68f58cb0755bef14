// Checking the numbers in a display name, and showing a name in a message.
#include "runtime/display/x11/X11DisplayName.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace runtime {
namespace {

// Empty text counts as not digits, so a name ending in ':' or in '.' fails here.
bool IsDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// from_chars reports result_out_of_range past INT_MAX, so "2147483648" fails while "2147483647"
// passes.
bool FitsInt(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::optional<std::string> DisplayNameProblem(std::string_view name) {
  if (name.starts_with('/') || name.starts_with("unix:/")) return std::nullopt;
  // The last ':' is used, so for "host:0.1" the display is "0" and the screen "1".
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return "it has no ':' before the display number";
  const std::string_view numbers = name.substr(colon + 1);
  const std::size_t dot = numbers.find('.');
  // With no '.', substr(0, npos) takes everything after the colon as the display number.
  const std::string_view display = numbers.substr(0, dot);
  if (!IsDigits(display)) return "the display number is not a number";
  if (!FitsInt(display)) return "the display number is out of range";
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view screen = numbers.substr(dot + 1);
  if (!IsDigits(screen)) return "the screen number is not a number";
  if (!FitsInt(screen)) return "the screen number is out of range";
  return std::nullopt;
}

std::string Shown(std::string_view text, std::size_t limit) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  // The limit counts original bytes, so escapes can make the result longer than the limit.
  for (const char c : text.substr(0, std::min(limit, text.size()))) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': shown += "\\n"; break;
      case '\r': shown += "\\r"; break;
      case '\t': shown += "\\t"; break;
      case '\\': shown += "\\\\"; break;
      default:
        // A byte such as 0x1b becomes the four characters \x1b, high nibble first.
        if (byte < 0x20 || byte == 0x7f) {
          shown += "\\x";
          shown += kHex[byte >> 4];
          shown += kHex[byte & 0xf];
        } else {
          shown += c;
        }
    }
  }
  if (text.size() > limit) shown += "...";
  return shown;
}

}  // namespace runtime
