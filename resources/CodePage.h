// The code page of record texts (Windows-1252) to and from UTF-8, for the text form.
#pragma once

#include <cstdint>
#include <optional>

namespace windef {

// The Unicode code point of a byte of the code page. Its five unassigned
// bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same
// value, as the runtime shows them.
char32_t CodePageToUnicode(unsigned char byte);

// The byte of the code page for a code point, or nothing when it has none.
std::optional<unsigned char> UnicodeToCodePage(char32_t code);

// Whether a byte is one of the code page's five unassigned bytes.
bool IsUnassigned(unsigned char byte);

}  // namespace windef
