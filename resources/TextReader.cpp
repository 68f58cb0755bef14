// Compiling the text form of a window definition resource back to its bytes.
#include "resources/TextReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdint>
#include <set>
#include <string>

#include "resources/Definition.h"
#include "resources/DefinitionReader.h"
#include "resources/DefinitionWriter.h"
#include "resources/TextNames.h"

namespace windef {
namespace {

using text::Name;
using text::Word;

using Fail = std::unexpected<TextError>;
using Status = std::expected<void, TextError>;

// The words of one line and where it is.
struct Line {
  // 1-based, and it counts every line of the text, blank and comment-only lines too, so errors
  // point at the right row.
  int number = 0;
  // Count reports a missing word at this column, e.g. column 11 for a line of 10 characters.
  int end_column = 0;  // just past the last character
  std::vector<Word> words;
};

// Holds the state of one pass over the text: the definition built so far, the record being filled
// and the collected data bytes, so each parse needs a fresh Parser.
class Parser {
 public:
  // Splits the text at each '\n' and hands every line that has words to Take, in order. The loop
  // runs while start is at most the size, so a last line without a newline is still read, and text
  // ending in '\n' ends with one empty line that yields no words. After the last line a key is
  // required; the definition is then laid out with WriteDefinition and, only if data lines were
  // given, their data area is swapped in.
  std::expected<std::vector<std::byte>, TextError> Parse(std::string_view text) {
    int number = 0;
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line_text = text.substr(start, end - start);
      ++number;
      std::expected<std::vector<Word>, TextError> words = text::SplitLine(line_text, number);
      if (!words) return Fail(words.error());
      if (!words->empty()) {
        Line line{number, static_cast<int>(line_text.size()) + 1, std::move(*words)};
        // Row reads this for every word error, since a Word carries only columns.
        row_ = number;
        if (Status s = Take(line); !s) return Fail(s.error());
      }
      start = end + 1;
    }
    if (!have_key_) return Fail(TextError{number, 1, "expected \"key\" and the resource's key, then its windows"});
    std::vector<std::byte> bytes = WriteDefinition(definition_);
    // Without data lines, the freshly laid-out bytes are the result.
    if (data_line_ == 0) return bytes;
    return WithDataArea(std::move(bytes));
  }

 private:
  // The key as written, then the data area from the data lines; they must
  // read back as the records that the lines above describe.
  std::expected<std::vector<std::byte>, TextError> WithDataArea(std::vector<std::byte> laid_out) {
    // Keeps the first key.size() + 1 bytes of the laid-out resource, the part that holds the key,
    // and replaces everything after them with the bytes from the data lines; ResourceToText splits
    // a resource at the same point.
    std::vector<std::byte> bytes(laid_out.begin(), laid_out.begin() + static_cast<std::ptrdiff_t>(definition_.key.size() + 1));
    bytes.insert(bytes.end(), data_.begin(), data_.end());
    // Reading the bytes back is the check that the data area is well formed and matches. Both the
    // read error and the mismatch are reported at the first data line, since neither can be pinned
    // to one word.
    std::expected<Definition, FormatError> read = ReadDefinition(bytes);
    if (!read) {
      return Fail(TextError{data_line_, 1, "expected a data area the reader accepts: " + read.error().message});
    }
    if (*read != definition_) {
      return Fail(TextError{data_line_, 1,
                            "the data area does not hold the records described above; remove the data lines to "
                            "lay the records out anew"});
    }
    return bytes;
  }

  // Dispatches one line by its first word, which must be bare. The order rules live here: "key"
  // must come first, data lines may start at any point but nothing else may follow them, and a
  // window or control line opens a new record. Any other field goes to the record opened last, so
  // a window's own fields must come before its first control.
  Status Take(const Line& line) {
    const Word& first = line.words.front();
    if (first.quoted || !first.name.empty()) return Error(first, "expected a field name");
    const std::string& field = first.value;
    if (!have_key_) {
      if (field != "key") return Error(first, "expected \"key\" and the resource's key first");
      have_key_ = true;
      return OneText(line, definition_.key);
    }
    if (field == "data") return Data(line);
    if (data_line_ != 0) return Error(first, "expected more data lines: nothing may follow the data area");
    if (field == "window" || field == "top-level") return StartWindow(line);
    if (const Name* kind = text::ByName(text::kControlKinds, field)) return StartControl(line, *kind);
    if (window_ == nullptr) return Error(first, "expected \"window\" or \"top-level\" before the window's fields");
    // seen_ holds the field names given since the last window or control line; the insert comes
    // before the top-level test, so a repeated field of a top-level record is reported as given
    // twice.
    if (!seen_.insert(field).second) return Error(first, "\"" + field + "\" is given twice");
    if (window_->kind == Kind::OtherTopLevel) {
      if (field == "units") return Units(line);
      return Error(first, "expected \"units\": a top-level record keeps only its label and units");
    }
    // control_ stays set until the next window line, so once a window has a control, later lines
    // never reach WindowField.
    if (control_ != nullptr) return ControlField(line, *control_);
    return WindowField(line, *window_);
  }

  Status StartWindow(const Line& line) {
    // emplace_back may move earlier windows, but only the new last element is ever pointed at:
    // window_ is reset here and control_ is cleared.
    Window& w = definition_.windows.emplace_back();
    // Take routes only "window" and "top-level" here, so anything other than "window" is a
    // top-level record.
    w.kind = line.words[0].value == "window" ? Kind::Window : Kind::OtherTopLevel;
    window_ = &w;
    control_ = nullptr;
    seen_.clear();
    return OneText(line, w.label);
  }

  Status StartControl(const Line& line, const Name& kind) {
    // A top-level record has no controls, and a control before any window has no record to join.
    if (window_ == nullptr || window_->kind != Kind::Window) {
      return Error(line.words[0], "expected \"window\" before its controls");
    }
    // Exactly three words: the kind, the control number and the quoted label.
    if (Status s = Count(line, 3, "a control number and a label"); !s) return s;
    Control& c = window_->controls.emplace_back();
    // The value comes from kControlKinds, so one of ControlField's three kind tests always
    // matches.
    c.kind = static_cast<std::uint8_t>(kind.value);
    control_ = &c;
    // Cleared so that a control may use field names that its window already used.
    seen_.clear();
    if (Status s = Number(line.words[1], c.number); !s) return s;
    return Text(line.words[2], c.label);
  }

  // Each field either sets a member or ORs bits into a flags word, so "flags", "other-flags-a",
  // "units" and "frame" combine into flags_a and flags_b in any order; seen_ in Take keeps each
  // field to one line.
  Status WindowField(const Line& line, Window& w) {
    const std::string& f = line.words[0].value;
    if (f == "caption") return OneText(line, w.text);
    if (f == "flags") return WindowFlags(line, w);
    // Only bits outside Center and the units field may be given here; the named bits have their
    // own lines.
    if (f == "other-flags-a") return OneNumber(line, w.flags_a, ~(WindowFlagsA::Center | WindowFlagsA::UnitsMask));
    if (f == "other-flags-b") return OneNumber(line, w.flags_b, OtherBitsB());
    if (f == "units") return Units(line);
    if (f == "frame") {
      std::uint32_t frame = 0;
      if (Status s = OneChoice(line, text::kFrames, frame); !s) return s;
      // ORed rather than assigned, since flags_b also holds the bits from "flags" and
      // "other-flags-b".
      w.flags_b |= frame;
      return {};
    }
    if (f == "at") return Pair(line, w.position.x, w.position.y);
    if (f == "size") return Pair(line, w.position.width, w.position.height);
    if (f == "font") return Font(line, w.font);
    if (f == "colours") return Colours(line, w.colours);
    if (f == "layout") return LayoutField(line, w.layout);
    if (f == "icon") return OneText(line, w.icon);
    if (f == "message") return OneText(line, w.message);
    if (f == "help") return OneText(line, w.help);
    if (f == "cursor") return OneText(line, w.cursor);
    if (f == "alert-keys") return Keys(line, w.alert_keys);
    if (f == "drop-names") return Names(line, w.drop_names);
    // With no allowed-bits mask, OneNumber takes any number in the member's range and assigns it.
    if (f == "palette") return OneNumber(line, w.palette);
    if (f == "timer") return OneNumber(line, w.timer);
    if (f == "menu-bar") return Flag(line, w.has_menu_bar);
    if (f == "tool-bar") return Flag(line, w.has_tool_bar);
    if (f == "status-bar") return Flag(line, w.has_status_bar);
    if (f == "wallpaper") return OneText(line, w.wallpaper);
    // With a mask, the number is ORed into the member instead of assigned.
    if (f == "wallpaper-mode") return OneNumber(line, w.wallpaper_mode, kWallpaperModeMask);
    if (f == "dock") return OneNumber(line, w.dock);
    if (f == "docked") return OneNumber(line, w.docked);
    return Error(line.words[0], "expected a window field, not \"" + f + "\"");
  }

  // Fields shared by all three kinds come first, then those limited by kind: strings only, all but
  // buttons, all but strings, buttons only, check boxes only. A field the kind lacks falls through
  // to the error that names the kind.
  Status ControlField(const Line& line, Control& c) {
    const std::string& f = line.words[0].value;
    const bool string = c.kind == Kind::String, button = c.kind == Kind::Button, box = c.kind == Kind::CheckBox;
    if (f == "text") return OneText(line, c.text);
    if (f == "flags") return Bits(line, text::kControlFlags, c.flags, ~0u);
    if (f == "at") return Pair(line, c.position.x, c.position.y);
    if (f == "size") return Pair(line, c.position.width, c.position.height);
    if (f == "font") return Font(line, c.font);
    if (f == "colours") return Colours(line, c.colours);
    if (f == "layout") return LayoutField(line, c.layout);
    if (f == "cursor") return OneText(line, c.cursor);
    if (f == "drop-names") return Names(line, c.drop_names);
    if (string && f == "justification-offset") return OneNumber(line, c.justification_offset);
    if (string && f == "angle") return OneNumber(line, c.angle);
    if (!button && f == "extension-text") return OneText(line, c.extension_text);
    if (!string) {
      if (f == "icon") return OneText(line, c.icon);
      if (f == "message") return OneText(line, c.help.message);
      if (f == "tooltip") return OneText(line, c.help.tooltip);
      if (f == "help") return OneText(line, c.help.help);
      // Only reached after the key line, so "key" here is the control's help key, not the resource
      // key.
      if (f == "key") return OneNumber(line, c.help.key);
      if (f == "alert-keys") return Keys(line, c.help.alert_keys);
    }
    if (button) {
      if (f == "action") return Action(line, c.standard_action);
      if (f == "button-flags") {
        std::uint32_t flags = 0;
        // 0xFF bounds any number given, so the cast to the byte-wide member loses nothing.
        if (Status s = Bits(line, text::kButtonFlags, flags, 0xFF); !s) return s;
        c.button_flags = static_cast<std::uint8_t>(flags);
        return {};
      }
      if (f == "delay") return OneNumber(line, c.delay);
      if (f == "repeat") return OneNumber(line, c.repeat);
    }
    if (box) {
      if (f == "variable") return Variable(line, c.use);
      // emplace makes the optional present before the text is checked; a failure ends the whole
      // parse anyway.
      if (f == "true-value") return OneText(line, c.true_value.emplace());
      if (f == "false-value") return OneText(line, c.false_value.emplace());
    }
    const char* kind = string ? "a string" : button ? "a button" : "a check box";
    return Error(line.words[0], std::string("expected a field of ") + kind + ", not \"" + f + "\"");
  }

  // Every bit of flags B except the frame field and the bits that have names. UnnamedB in the
  // writer computes the same mask, so whatever the writer puts on "other-flags-b" passes this
  // check.
  static std::uint32_t OtherBitsB() {
    std::uint32_t named = WindowFlagsB::FrameMask;
    for (const Name& n : text::kWindowFlagsB) named |= n.value;
    return ~named;
  }

  // Each word may be a name from either table, and since the names do not overlap, the A table is
  // simply tried first. Numbers are refused here; unnamed bits use the other-flags lines.
  Status WindowFlags(const Line& line, Window& w) {
    if (Status s = AtLeast(line, 2, "flag names"); !s) return s;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      const Word& word = line.words[i];
      if (!Bare(word)) return Error(word, "expected a flag name");
      if (const Name* a = text::ByName(text::kWindowFlagsA, word.value)) {
        w.flags_a |= a->value;
      } else if (const Name* b = text::ByName(text::kWindowFlagsB, word.value)) {
        w.flags_b |= b->value;
      } else {
        return Error(word, "expected a window flag (" + List(text::kWindowFlagsA) + ", " + List(text::kWindowFlagsB) +
                               "), not \"" + word.value + "\"");
      }
    }
    return {};
  }

  // Shared by windows and top-level records: ORs the chosen units value into the current window's
  // flags A.
  Status Units(const Line& line) {
    std::uint32_t units = 0;
    if (Status s = OneChoice(line, text::kUnits, units); !s) return s;
    window_->flags_a |= units;
    return {};
  }

  // Named bits, and at most one number for the bits without a name.
  template <std::size_t N>
  Status Bits(const Line& line, const std::array<Name, N>& names, std::uint32_t& out, std::uint32_t max) {
    // Each word that is not a name is read as a number from 0 to max and ORed in as it is, so
    // several numbers may be given and a number may repeat named bits.
    if (Status s = AtLeast(line, 2, "flag names"); !s) return s;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      const Word& word = line.words[i];
      if (!Bare(word)) return Error(word, "expected a flag name");
      if (const Name* n = text::ByName(names, word.value)) {
        out |= n->value;
        continue;
      }
      std::uint32_t bits = 0;
      if (!ParseNumber(word.value, bits, 0, max)) {
        return Error(word, "expected a flag (" + List(names) + ") or a number, not \"" + word.value + "\"");
      }
      out |= bits;
    }
    return {};
  }

  // A bare name is tried first; otherwise a bare number that fits the byte, 0 to 255, is taken as
  // it is.
  Status LayoutField(const Line& line, std::uint8_t& out) {
    if (Status s = Count(line, 2, "a layout"); !s) return s;
    const Word& word = line.words[1];
    if (const Name* n = text::ByName(text::kLayouts, word.value); n && Bare(word)) {
      out = static_cast<std::uint8_t>(n->value);
      return {};
    }
    if (Bare(word) && ParseNumber(word.value, out)) return {};
    return Error(word, "expected a layout (" + List(text::kLayouts) + ") or a number from 0 to 255");
  }

  // A bare name from kStandardActions, or any bare number in the int32 range, e.g. "close" or
  // "-3".
  Status Action(const Line& line, std::int32_t& out) {
    if (Status s = Count(line, 2, "a standard action"); !s) return s;
    const Word& word = line.words[1];
    if (const Name* n = text::ByName(text::kStandardActions, word.value); n && Bare(word)) {
      out = static_cast<std::int32_t>(n->value);
      return {};
    }
    if (Bare(word) && ParseNumber(word.value, out)) return {};
    return Error(word, "expected a standard action (" + List(text::kStandardActions) + ") or a number");
  }

  // Each of the two words is either "-" for kNotGiven or a number. A number equal to kNotGiven is
  // refused, so "-" is the only way to write that value, and it is what the writer's Coordinate
  // produces.
  Status Pair(const Line& line, std::int32_t& a, std::int32_t& b) {
    if (Status s = Count(line, 3, "two numbers, or \"-\" for one not given"); !s) return s;
    for (auto [word, out] : {std::pair{&line.words[1], &a}, std::pair{&line.words[2], &b}}) {
      if (Bare(*word) && word->value == "-") {
        *out = kNotGiven;
      } else if (!Bare(*word) || !ParseNumber(word->value, *out) || *out == kNotGiven) {
        return Error(*word, "expected a number from -2147483647 to 2147483647, or \"-\" for not given");
      }
    }
    return {};
  }

  // Face and size come first and must be a quoted text and a number; the other words may come in
  // any order. A word with charset= or colour= overwrites, while weight=, style-bits= and the
  // style names OR into one style value; a bare word that is not a style name, or an unknown
  // name=, is an error.
  Status Font(const Line& line, std::optional<FontRecord>& font) {
    if (Status s = AtLeast(line, 3, "a face name and a size in points"); !s) return s;
    FontRecord f;
    if (Status s = Text(line.words[1], f.face); !s) return s;
    if (Status s = Number(line.words[2], f.size); !s) return s;
    bool styled = false;
    std::uint32_t style = 0;
    for (std::size_t i = 3; i < line.words.size(); ++i) {
      const Word& word = line.words[i];
      Status s;
      if (word.name == "charset") {
        s = Number(word, f.charset);
      } else if (word.name == "colour") {
        s = Number(word, f.colour);
      } else if (word.name == "weight") {
        std::uint32_t weight = 0;
        s = Number(word, weight, kStyleWeightMask);
        style |= weight;
        styled = true;
      } else if (word.name == "style-bits") {
        std::uint32_t bits = 0;
        s = Number(word, bits, ~text::kStyleNamedBits);
        style |= bits;
        styled = true;
      } else if (const Name* n = text::ByName(text::kFontStyles, word.value); n && Bare(word)) {
        style |= n->value;
        styled = true;
      } else {
        return Error(word, "expected charset=, colour=, weight=, style-bits= or a style (" + List(text::kFontStyles) +
                               ")");
      }
      if (!s) return s;
    }
    // Style keeps FontRecord's default unless some style word appeared; the writer always writes
    // weight= when a style is present, so a written style reads back as set.
    if (styled) f.style = style;
    // Assigned only after every word has passed, so a failing line leaves the field as it was.
    font = f;
    return {};
  }

  Status Colours(const Line& line, std::optional<ColourTriple>& colours) {
    if (Status s = AtLeast(line, 2, "background=, selected=, selected-fill= or \"none\""); !s) return s;
    ColourTriple c;
    // "none" alone keeps the optional present with the triple's default colours; mixed with other
    // words it is refused, since it has no name.
    if (line.words.size() == 2 && Bare(line.words[1]) && line.words[1].value == "none") {
      colours = c;
      return {};
    }
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      const Word& word = line.words[i];
      // A repeated name overwrites the earlier value; a word without one of the three names is an
      // error.
      std::uint32_t* out = word.name == "background"      ? &c.colour
                           : word.name == "selected"      ? &c.selected_colour
                           : word.name == "selected-fill" ? &c.selected_fill_colour
                                                          : nullptr;
      if (out == nullptr) return Error(word, "expected background=, selected= or selected-fill=");
      if (Status s = Number(word, *out); !s) return s;
    }
    colours = c;
    return {};
  }

  Status Variable(const Line& line, std::optional<UseDescriptor>& use) {
    // Exactly three named words in the order type, size, extra; all names are checked before any
    // number is read.
    if (Status s = Count(line, 4, "type=, size= and extra="); !s) return s;
    UseDescriptor u;
    static constexpr const char* kNames[] = {"type", "size", "extra"};
    for (std::size_t i = 0; i < 3; ++i) {
      const Word& word = line.words[i + 1];
      if (word.name != kNames[i]) return Error(word, std::string("expected ") + kNames[i] + "=");
    }
    if (Status s = Number(line.words[1], u.type); !s) return s;
    if (Status s = Number(line.words[2], u.size); !s) return s;
    if (Status s = Number(line.words[3], u.extra); !s) return s;
    use = u;
    return {};
  }

  // Appends to what keys already holds; each word is a number from 0 to 4294967295, in decimal or
  // after "0x".
  Status Keys(const Line& line, std::vector<std::uint32_t>& keys) {
    if (Status s = AtLeast(line, 2, "key codes"); !s) return s;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      if (Status s = Number(line.words[i], keys.emplace_back()); !s) return s;
    }
    return {};
  }

  // Each word must be a quoted text that is not empty; names are appended in order.
  Status Names(const Line& line, std::vector<std::string>& names) {
    if (Status s = AtLeast(line, 2, "quoted names"); !s) return s;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      std::string& name = names.emplace_back();
      if (Status s = Text(line.words[i], name); !s) return s;
      if (name.empty()) return Error(line.words[i], "expected a name that is not empty");
    }
    return {};
  }

  // A flag line is the field name alone; its presence sets the member to true, and its absence
  // leaves the member as it was.
  Status Flag(const Line& line, bool& out) {
    if (Status s = Count(line, 1, "nothing more"); !s) return s;
    out = true;
    return {};
  }

  // "data OFFSET HEX": the data area's bytes from OFFSET, which follows on
  // from the line before.
  Status Data(const Line& line) {
    // The first data line's number is kept in data_line_, which marks that the data area replaces
    // the laid-out one and places WithDataArea's errors.
    if (Status s = Count(line, 3, "a record offset and hexadecimal bytes"); !s) return s;
    if (data_line_ == 0) data_line_ = line.number;
    std::uint32_t offset = 0;
    // Offsets run on from the bytes already collected plus 2, the numbering DataLines uses: the
    // first line must say 2, and after a line of 32 bytes the next must say 34.
    const std::uint32_t expected = static_cast<std::uint32_t>(data_.size()) + 2;
    if (!Bare(line.words[1]) || !ParseNumber(line.words[1].value, offset) || offset != expected) {
      return Error(line.words[1], "expected the record offset " + std::to_string(expected));
    }
    const Word& hex = line.words[2];
    // Bare and of even length, so the loop below always reads whole pairs.
    if (!Bare(hex) || hex.value.size() % 2 != 0) return Error(hex, "expected pairs of hexadecimal digits");
    for (std::size_t i = 0; i < hex.value.size(); i += 2) {
      unsigned byte = 0;
      // from_chars in base 16 takes no sign or prefix, and the end check makes both characters
      // digits: "1g" parses only "1" and fails. The error column is that of the pair's first
      // character.
      auto [end, ec] = std::from_chars(hex.value.data() + i, hex.value.data() + i + 2, byte, 16);
      if (ec != std::errc() || end != hex.value.data() + i + 2) {
        return Fail(TextError{line.number, hex.value_column + static_cast<int>(i), "expected a hexadecimal digit"});
      }
      data_.push_back(std::byte{static_cast<std::uint8_t>(byte)});
    }
    return {};
  }

  // Only names are accepted; a quoted word or a number gets an error that lists the choices, e.g.
  // "expected one of single, resize, double, none".
  template <std::size_t N>
  Status OneChoice(const Line& line, const std::array<Name, N>& names, std::uint32_t& out) {
    if (Status s = Count(line, 2, "one of " + List(names)); !s) return s;
    const Word& word = line.words[1];
    const Name* n = Bare(word) ? text::ByName(names, word.value) : nullptr;
    if (n == nullptr) return Error(word, "expected one of " + List(names) + ", not \"" + word.value + "\"");
    out = n->value;
    return {};
  }

  Status OneText(const Line& line, std::string& out) {
    if (Status s = Count(line, 2, "a quoted text"); !s) return s;
    return Text(line.words[1], out);
  }

  // With allowed_bits 0, the number is assigned to out. Otherwise the number, at most allowed_bits
  // in value, must have no bit outside the mask and is ORed into out: with mask 0xF0, "0x30"
  // passes, while "0x18" fits the maximum but has bit 0x08 outside the mask. A mask of 0 cannot be
  // asked for.
  template <typename T>
  Status OneNumber(const Line& line, T& out, std::uint32_t allowed_bits = 0) {
    if (Status s = Count(line, 2, "a number"); !s) return s;
    if (allowed_bits == 0) return Number(line.words[1], out);
    std::uint32_t bits = 0;
    if (Status s = Number(line.words[1], bits, allowed_bits); !s) return s;
    if ((bits & ~allowed_bits) != 0) return Error(line.words[1], "expected bits without a name of their own");
    out |= static_cast<T>(bits);
    return {};
  }

  // Only a quoted word without a name; its value was already decoded by SplitLine.
  Status Text(const Word& word, std::string& out) {
    if (!word.quoted || !word.name.empty()) return Error(word, "expected a quoted text");
    out = word.value;
    return {};
  }

  // Refuses only quoted words, so a word with a name, such as charset=5, is read too; callers that
  // need a name test it first. The range is T's own unless a smaller max is given, and errors
  // point at the value rather than the name.
  template <typename T>
  Status Number(const Word& word, T& out, std::uint64_t max = std::numeric_limits<T>::max()) {
    if (!word.quoted && ParseNumber(word.value, out, std::numeric_limits<T>::min(), max)) return {};
    return Fail(TextError{Row(word), word.value_column,
                          "expected a number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                              std::to_string(max) + (word.name.empty() ? "" : " after " + word.name + "=")});
  }

  // Decimal, or hexadecimal after "0x"; a sign only for a decimal.
  template <typename T>
  static bool ParseNumber(const std::string& text, T& out, std::int64_t min = std::numeric_limits<T>::min(),
                          std::uint64_t max = std::numeric_limits<T>::max()) {
    // Works in int64 and checks the range only at the end: for std::uint8_t, "256" fails the max
    // test and "-1" fails the min test. Hexadecimal takes no sign, so a negative std::int32_t must
    // be written in decimal, and "0xFFFFFFFF" is too large for it.
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::from_chars_result r{};
    // "0x" alone has size 2 and takes the decimal path, where parsing stops at the "x" and fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      std::uint64_t u = 0;
      r = std::from_chars(begin + 2, end, u, 16);
      // A hexadecimal value beyond int64 is refused here, before the cast could make it negative.
      if (u > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) return false;
      value = static_cast<std::int64_t>(u);
    } else {
      r = std::from_chars(begin, end, value, 10);
    }
    if (r.ec != std::errc() || r.ptr != end || text.empty()) return false;
    // The max test applies only to values that are not negative, since min alone bounds the
    // negative ones.
    if (value < min || (value >= 0 && static_cast<std::uint64_t>(value) > max)) return false;
    out = static_cast<T>(value);
    return true;
  }

  // A word that is neither quoted nor written as name=value; names, "-" and numbers must be bare
  // wherever a caller asks for it.
  static bool Bare(const Word& word) { return !word.quoted && word.name.empty(); }

  // Exactly count words, the field name included: too few is reported at the line's end column,
  // too many at the first extra word.
  Status Count(const Line& line, std::size_t count, const std::string& what) {
    if (line.words.size() < count) return Fail(TextError{line.number, line.end_column, "expected " + what});
    if (line.words.size() > count) return Error(line.words[count], "expected the end of the line after " + what);
    return {};
  }

  // Checks only the lower bound; the caller reads every further word.
  Status AtLeast(const Line& line, std::size_t count, const std::string& what) {
    if (line.words.size() < count) return Fail(TextError{line.number, line.end_column, "expected " + what});
    return {};
  }

  // Points at the word's start column, which is the name's column when the word has a name.
  Status Error(const Word& word, std::string message) { return Fail(TextError{Row(word), word.column, std::move(message)}); }

  // Joins the names in table order with ", " for error messages.
  template <std::size_t N>
  static std::string List(const std::array<Name, N>& names) {
    std::string list;
    for (const Name& n : names) (list += list.empty() ? "" : ", ") += n.name;
    return list;
  }

  // Every word of the line being read is on it.
  int Row(const Word&) const { return row_; }

  // The definition being built; WriteDefinition lays it out once every line has been read.
  Definition definition_;
  bool have_key_ = false;
  // The record of the last window or top-level line, null until the first one; it points into
  // definition_.windows and is used only while that record is the last.
  Window* window_ = nullptr;
  // The last control of window_, or null while window_'s own fields are being read.
  Control* control_ = nullptr;
  // Field names given since the last window or control line.
  std::set<std::string> seen_;
  // Bytes from the data lines, in order; they replace the laid-out data area when data_line_ is
  // not 0.
  std::vector<std::byte> data_;
  // Number of the first data line, or 0 for none, since line numbers start at 1.
  int data_line_ = 0;
  // Number of the line being read.
  int row_ = 0;
};

}  // namespace

// Each call uses its own Parser, since a Parser keeps the state of one text.
std::expected<std::vector<std::byte>, TextError> TextToResource(std::string_view text) {
  return Parser().Parse(text);
}

}  // namespace windef
