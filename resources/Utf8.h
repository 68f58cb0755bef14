// Appending a code point to a UTF-8 string, for the texts of the code page.
#pragma once

#include <string>

namespace windef {

// Appends `code` in UTF-8. Every code point of the code page lies in the
// Basic Multilingual Plane, so three bytes are the most it takes.
inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace windef
