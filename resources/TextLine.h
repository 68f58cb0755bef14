// One line of the text form split into its words, each with the column where it starts.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace windef::text {

// Where the text form went wrong: 1-based line and column, and what was expected.
struct TextError {
  int line = 0;
  int column = 0;
  std::string message;
};

// A word of a line: a bare word ("button", "0x10", "-"), a quoted text
// (decoded to the code page), or either after "name=".
struct Word {
  int column = 0;        // of the word's first character, the name's when it has one
  int value_column = 0;  // of the value
  std::string name;      // before "=", empty for none
  std::string value;     // the bare word, or the decoded text
  bool quoted = false;
};

// The words of `line` (line number `number`), up to a "#" outside quotes.
std::expected<std::vector<Word>, TextError> SplitLine(std::string_view line, int number);

}  // namespace windef::text
