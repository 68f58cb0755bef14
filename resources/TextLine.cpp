// One line of the text form split into its words, each with the column where it starts.
#include "resources/TextLine.h"

#include <optional>

#include "resources/CodePage.h"

namespace windef::text {
namespace {

// '\r' counts as a space, so a line ending in CR LF ends like one with trailing blanks.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Makes one pass over the line with the cursor at_. Split calls Quoted, which uses HexByte and
// Utf8. Every error carries number_ and the column of at_ at the moment it fails.
class Splitter {
 public:
  Splitter(std::string_view line, int number) : line_(line), number_(number) {}

  std::expected<std::vector<Word>, TextError> Split() {
    std::vector<Word> words;
    for (;;) {
      while (at_ < line_.size() && IsSpace(line_[at_])) ++at_;
      // Outside quotes, '#' starts a comment that runs to the end of the line, even straight after
      // a bare word: "abc#x" gives only the word "abc".
      if (at_ == line_.size() || line_[at_] == '#') return words;
      Word word;
      // Columns are 1-based byte positions, not characters. For example, "  a=b" gives column 3
      // and value_column 5.
      word.column = Column();
      if (line_[at_] != '"') {
        std::size_t start = at_;
        while (at_ < line_.size() && !IsSpace(line_[at_]) && line_[at_] != '=' && line_[at_] != '"' &&
               line_[at_] != '#') {
          ++at_;
        }
        std::string bare(line_.substr(start, at_ - start));
        if (at_ < line_.size() && line_[at_] == '=') {
          word.name = std::move(bare);
          ++at_;
          // "a=" at the end of a line and "a= b" are both refused; the value must follow '='
          // directly.
          if (at_ == line_.size() || IsSpace(line_[at_])) return Fail("expected a value after \"=\"");
        } else {
          word.value = std::move(bare);
          word.value_column = word.column;
          // For example, abc"x" is refused at its quote.
          if (at_ < line_.size() && line_[at_] == '"') return Fail("expected a space before the quote");
          words.push_back(std::move(word));
          continue;
        }
      }
      // This point is reached after "name=", or when a word opens with a quote and so has no name.
      word.value_column = Column();
      if (line_[at_] == '"') {
        std::expected<std::string, TextError> text = Quoted();
        if (!text) return std::unexpected(text.error());
        word.value = std::move(*text);
        word.quoted = true;
      } else {
        std::size_t start = at_;
        while (at_ < line_.size() && !IsSpace(line_[at_]) && line_[at_] != '#') ++at_;
        word.value = std::string(line_.substr(start, at_ - start));
      }
      // For example, a="x"y fails with the column of y.
      if (at_ < line_.size() && !IsSpace(line_[at_]) && line_[at_] != '#') {
        return Fail("expected a space after the value");
      }
      words.push_back(std::move(word));
    }
  }

 private:
  int Column() const { return static_cast<int>(at_) + 1; }

  // The column comes from at_, which is why callers first move at_ back to where the bad part
  // starts.
  std::unexpected<TextError> Fail(std::string message) const {
    return std::unexpected(TextError{number_, Column(), std::move(message)});
  }

  // A quoted text from the opening quote at at_, decoded to the code page.
  std::expected<std::string, TextError> Quoted() {
    std::string text;
    ++at_;
    for (;;) {
      if (at_ == line_.size()) return Fail("expected a closing quote before the end of the line");
      char c = line_[at_];
      if (c == '"') {
        ++at_;
        return text;
      }
      if (c == '\\') {
        std::size_t escape = at_;
        ++at_;
        if (at_ < line_.size() && (line_[at_] == '"' || line_[at_] == '\\')) {
          text += line_[at_++];
          continue;
        }
        if (at_ < line_.size() && line_[at_] == 'x') {
          std::optional<unsigned> byte = HexByte(at_ + 1);
          // For example, \x4A adds byte 0x4A, and at_ += 3 passes the x and both digits. \x00 is
          // refused.
          if (byte && *byte != 0) {
            text += static_cast<char>(*byte);
            at_ += 3;
            continue;
          }
          // at_ goes back to the backslash so the error's column points at the start of the
          // escape.
          at_ = escape;
          if (byte) return Fail("a text cannot hold a zero byte");
          return Fail("expected two hexadecimal digits after \\x");
        }
        at_ = escape;
        return Fail("expected \\\", \\\\ or \\xNN");
      }
      std::size_t start = at_;
      std::optional<char32_t> code = Utf8();
      if (!code) {
        at_ = start;
        return Fail("expected UTF-8 text");
      }
      // Each UTF-8 character is stored as its code page byte; for example, U+00E9 becomes 0xE9.
      // U+4E2D has no byte and fails naming U+4E2D. A raw NUL maps to byte 0 and gets the
      // zero-byte message.
      std::optional<unsigned char> byte = UnicodeToCodePage(*code);
      if (!byte || *byte == 0) {
        at_ = start;
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*code));
        return Fail(*code == 0 ? "a text cannot hold a zero byte"
                               : std::string("the character ") + hex + " is not in the code page (Windows-1252)");
      }
      text += static_cast<char>(*byte);
    }
  }

  std::optional<unsigned> HexByte(std::size_t at) const {
    // Both digits must lie before the end of the line.
    if (at + 2 > line_.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
      char c = line_[i];
      unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                       : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                              : 16u;
      if (digit == 16) return std::nullopt;
      value = value * 16 + digit;
    }
    return value;
  }

  // One UTF-8 character at at_, which it passes; nothing for a malformed one.
  std::optional<char32_t> Utf8() {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(line_[i]); };
    unsigned char lead = byte(at_);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. A continuation byte or 0xF8 and above gives 0 and is refused.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at_ + length > line_.size()) return std::nullopt;
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(at_ + i) & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (byte(at_ + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms are refused, for example C0 80 decodes to 0, below the smallest two-byte
    // value 0x80. So are values above 0x10FFFF and UTF-16 surrogates.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    // at_ moves only on success, so a failed decode leaves it on the lead byte.
    at_ += length;
    return code;
  }

  std::string_view line_;
  int number_;
  std::size_t at_ = 0;
};

}  // namespace

// `number` is the line number carried into every TextError from this line.
std::expected<std::vector<Word>, TextError> SplitLine(std::string_view line, int number) {
  return Splitter(line, number).Split();
}

}  // namespace windef::text
