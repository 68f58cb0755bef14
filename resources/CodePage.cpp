// The code page of record texts (Windows-1252) to and from UTF-8, for the text form.
#include "resources/CodePage.h"

#include <array>

namespace windef {
namespace {

constexpr unsigned char kTableStart = 0x80;
constexpr unsigned char kTableEnd = 0x9F;

// 0x80-0x9F; every other byte is the Latin-1 code point of the same value.
constexpr std::array<char32_t, kTableEnd - kTableStart + 1> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t CodePageToUnicode(unsigned char byte) {
  if (byte >= kTableStart && byte <= kTableEnd) return kHighTable[byte - kTableStart];
  return byte;
}

std::optional<unsigned char> UnicodeToCodePage(char32_t code) {
  if (code < kTableStart || (code > kTableEnd && code <= 0xFF)) return static_cast<unsigned char>(code);
  for (std::size_t i = 0; i < kHighTable.size(); ++i) {
    if (kHighTable[i] == code) return static_cast<unsigned char>(kTableStart + i);
  }
  return std::nullopt;
}

bool IsUnassigned(unsigned char byte) {
  return byte >= kTableStart && byte <= kTableEnd && kHighTable[byte - kTableStart] == byte;
}

}  // namespace windef
