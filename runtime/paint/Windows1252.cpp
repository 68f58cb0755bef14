// Windows-1252 text: the runtime's 8-bit text encoding, mapped to Unicode.
#include "runtime/paint/Windows1252.h"

#include "resources/CodePageTable.h"

namespace runtime {
namespace {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Every code point of the code page lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

char32_t Windows1252ToUnicode(unsigned char byte) {
  if (byte >= windef::kCodePageTableStart && byte <= windef::kCodePageTableEnd) {
    return windef::kCodePageTable[byte - windef::kCodePageTableStart];
  }
  return byte;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace runtime
