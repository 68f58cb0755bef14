// Windows-1252 text: the runtime's 8-bit text encoding, mapped to Unicode.
#include "runtime/paint/Windows1252.h"

#include "resources/CodePageTable.h"
#include "resources/Utf8.h"

namespace runtime {

char32_t Windows1252ToUnicode(unsigned char byte) {
  if (byte >= windef::kCodePageTableStart && byte <= windef::kCodePageTableEnd) {
    return windef::kCodePageTable[byte - windef::kCodePageTableStart];
  }
  return byte;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) windef::AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace runtime
