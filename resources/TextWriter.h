// Writing a window definition resource in its text form.
//
// The text names every field of every record, one field a line, with flags
// by name and texts as UTF-8. docs/WINDOW-TEXT.md describes the form. A
// resource whose bytes are not the layout that the writer would make of its
// records (texts shared between records, records in another order, bytes the
// reader passes over) is followed by its data area, byte for byte, so that
// compiling the text gives the same bytes back.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "resources/Definition.h"
#include "resources/FormatError.h"

namespace windef {

std::expected<std::string, FormatError> ResourceToText(std::span<const std::byte> resource);

// The text of the records alone, as the writer lays them out.
std::string DefinitionToText(const Definition& definition);

// A text as the text form quotes it: UTF-8 between double quotes, with \" and
// \\, and \xNN for control characters and the code page's unassigned bytes.
std::string QuoteText(std::string_view text);

}  // namespace windef
