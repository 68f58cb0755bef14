// Compiling the text form of a window definition resource back to its bytes.
//
// The reader checks every line: an unknown field, a field that the record's
// kind does not have, a field given twice, a number out of its range, a
// character the code page lacks, data lines that do not describe the records
// above them. Each error gives the line and column and what was expected.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "resources/TextLine.h"

namespace windef {

using text::TextError;

std::expected<std::vector<std::byte>, TextError> TextToResource(std::string_view text);

}  // namespace windef
