// The code page of record texts (Windows-1252) to and from UTF-8, for the text form.
#include "resources/CodePage.h"

#include "resources/CodePageTable.h"

namespace windef {

char32_t CodePageToUnicode(unsigned char byte) {
  if (byte >= kCodePageTableStart && byte <= kCodePageTableEnd) return kCodePageTable[byte - kCodePageTableStart];
  return byte;
}

std::optional<unsigned char> UnicodeToCodePage(char32_t code) {
  if (code < kCodePageTableStart || (code > kCodePageTableEnd && code <= 0xFF)) return static_cast<unsigned char>(code);
  for (std::size_t i = 0; i < kCodePageTable.size(); ++i) {
    if (kCodePageTable[i] == code) return static_cast<unsigned char>(kCodePageTableStart + i);
  }
  return std::nullopt;
}

bool IsUnassigned(unsigned char byte) {
  return byte >= kCodePageTableStart && byte <= kCodePageTableEnd && kCodePageTable[byte - kCodePageTableStart] == byte;
}

}  // namespace windef
