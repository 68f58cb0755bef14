// Writing a window definition resource in its text form.
#include "resources/TextWriter.h"

#include <algorithm>
#include <cstdio>

#include "resources/CodePage.h"
#include "resources/DefinitionReader.h"
#include "resources/DefinitionWriter.h"
#include "resources/TextNames.h"
#include "resources/Utf8.h"

namespace windef {
namespace {

using text::Name;

// Uppercase digits after "0x", e.g. 255 becomes "0xFF"; 16 characters hold the longest result,
// "0xFFFFFFFF", with its terminator.
std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// "-" for a coordinate without a value, the word the reader's Pair turns back into kNotGiven.
std::string Coordinate(std::int32_t value) { return IsGiven(value) ? std::to_string(value) : "-"; }

// Collects the text line by line; Take moves it out at the end.
class TextOut {
 public:
  // The indent as spaces, the name, then a space and rest only when rest is not empty, so flag
  // lines such as "menu-bar" stand alone.
  void Line(int indent, std::string_view name, std::string_view rest = {}) {
    out_.append(static_cast<std::size_t>(indent), ' ');
    out_ += name;
    if (!rest.empty()) (out_ += ' ') += rest;
    out_ += '\n';
  }
  void Blank() { out_ += '\n'; }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// The names of the bits of `value` that `names` knows, then the others as one number.
template <std::size_t N>
std::string Bits(std::uint32_t value, const std::array<Name, N>& names) {
  // Each name whose bits meet the value is written in table order and its bits are removed, so
  // what is left holds only unnamed bits and is written once in hexadecimal; a value of 0 gives an
  // empty string.
  std::string words;
  for (const Name& n : names) {
    if (value & n.value) {
      (words += words.empty() ? "" : " ") += n.name;
      value &= ~n.value;
    }
  }
  if (value != 0) (words += words.empty() ? "" : " ") += Hex(value);
  return words;
}

// The name on an exact value match, otherwise the value in decimal.
template <std::size_t N>
std::string Choice(std::uint32_t value, const std::array<Name, N>& names) {
  const Name* n = text::ByValue(names, value);
  return n ? std::string(n->name) : std::to_string(value);
}

// Writes records in the order the reader needs: the key line first, then each window with its own
// fields before its controls, since the reader sends every field after a control line to that
// control. Blank lines separate records, and the fields written for each kind are those that
// WindowField and ControlField accept.
class DefinitionText {
 public:
  std::string Write(const Definition& d) {
    out_.Line(0, "key", QuoteText(d.key));
    for (const Window& w : d.windows) {
      out_.Blank();
      WriteWindow(w);
    }
    return out_.Take();
  }

 private:
  void WriteWindow(const Window& w) {
    // A top-level record gets only its label and units, the only fields the reader allows it.
    if (w.kind == Kind::OtherTopLevel) {
      out_.Line(0, "top-level", QuoteText(w.label));
      Units(w.flags_a);
      return;
    }
    out_.Line(0, "window", QuoteText(w.label));
    constexpr int i = 2;
    OptionalText(i, "caption", w.text);
    // The units and frame fields are split off here, because each is written on a line of its own.
    std::uint32_t named_a = w.flags_a & ~WindowFlagsA::UnitsMask;
    std::uint32_t named_b = w.flags_b & ~WindowFlagsB::FrameMask;
    // Center is the only named bit of flags A; the named bits of B join it on the same "flags"
    // line, and all other bits go in hexadecimal on "other-flags-a" and "other-flags-b".
    std::string flags = Bits(named_a & WindowFlagsA::Center, text::kWindowFlagsA);
    std::string flags_b = Bits(named_b & ~UnnamedB(), text::kWindowFlagsB);
    if (!flags_b.empty()) (flags += flags.empty() ? "" : " ") += flags_b;
    if (!flags.empty()) out_.Line(i, "flags", flags);
    if (named_a & ~WindowFlagsA::Center) out_.Line(i, "other-flags-a", Hex(named_a & ~WindowFlagsA::Center));
    if (named_b & UnnamedB()) out_.Line(i, "other-flags-b", Hex(named_b & UnnamedB()));
    Units(w.flags_a);
    if ((w.flags_b & WindowFlagsB::FrameMask) != WindowFlagsB::FrameSingle) {
      out_.Line(i, "frame", Choice(w.flags_b & WindowFlagsB::FrameMask, text::kFrames));
    }
    Rectangle(i, w.position);
    Font(i, w.font);
    Colours(i, w.colours);
    Layout(i, w.layout);
    OptionalText(i, "icon", w.icon);
    OptionalText(i, "message", w.message);
    OptionalText(i, "help", w.help);
    OptionalText(i, "cursor", w.cursor);
    Keys(i, "alert-keys", w.alert_keys);
    Names(i, "drop-names", w.drop_names);
    if (w.palette != 0) out_.Line(i, "palette", Hex(w.palette));
    if (w.timer != 0) out_.Line(i, "timer", std::to_string(w.timer));
    if (w.has_menu_bar) out_.Line(i, "menu-bar");
    if (w.has_tool_bar) out_.Line(i, "tool-bar");
    if (w.has_status_bar) out_.Line(i, "status-bar");
    OptionalText(i, "wallpaper", w.wallpaper);
    if (w.wallpaper_mode != 0) out_.Line(i, "wallpaper-mode", std::to_string(w.wallpaper_mode));
    if (w.dock != 0) out_.Line(i, "dock", std::to_string(w.dock));
    if (w.docked != 0) out_.Line(i, "docked", std::to_string(w.docked));
    for (const Control& c : w.controls) {
      out_.Blank();
      WriteControl(c);
    }
  }

  // The same mask as the reader's OtherBitsB; the two must agree for "other-flags-b" to read back.
  static std::uint32_t UnnamedB() {
    std::uint32_t named = WindowFlagsB::FrameMask;
    for (const Name& n : text::kWindowFlagsB) named |= n.value;
    return ~named;
  }

  // Left out for dialog units; shared by windows and top-level records.
  void Units(std::uint32_t flags_a) {
    std::uint32_t units = flags_a & WindowFlagsA::UnitsMask;
    if (units != WindowFlagsA::UnitsDialog) out_.Line(2, "units", Choice(units, text::kUnits));
  }

  void WriteControl(const Control& c) {
    // The kind's word, the control number and the quoted label on one line, the three words the
    // reader's StartControl expects.
    out_.Line(2, Choice(c.kind, text::kControlKinds), std::to_string(c.number) + " " + QuoteText(c.label));
    constexpr int i = 4;
    OptionalText(i, "text", c.text);
    if (c.flags != 0) out_.Line(i, "flags", Bits(c.flags, text::kControlFlags));
    Rectangle(i, c.position);
    Font(i, c.font);
    Colours(i, c.colours);
    Layout(i, c.layout);
    OptionalText(i, "cursor", c.cursor);
    Names(i, "drop-names", c.drop_names);
    // String controls get their own two fields, and every other kind gets the icon and help
    // fields, matching what ControlField takes for each kind.
    if (c.kind == Kind::String) {
      if (c.justification_offset != 0) out_.Line(i, "justification-offset", std::to_string(c.justification_offset));
      if (c.angle != 0) out_.Line(i, "angle", std::to_string(c.angle));
    } else {
      OptionalText(i, "icon", c.icon);
      OptionalText(i, "message", c.help.message);
      OptionalText(i, "tooltip", c.help.tooltip);
      OptionalText(i, "help", c.help.help);
      if (c.help.key != 0) out_.Line(i, "key", Hex(c.help.key));
      Keys(i, "alert-keys", c.help.alert_keys);
    }
    if (c.kind == Kind::Button) {
      if (c.standard_action != kStandardActionNone) {
        const Name* n = text::ByValue(text::kStandardActions, static_cast<std::uint32_t>(c.standard_action));
        // A value without a name is written as a decimal number, which the reader's Action
        // accepts.
        out_.Line(i, "action", n ? std::string(n->name) : std::to_string(c.standard_action));
      }
      if (c.button_flags != 0) out_.Line(i, "button-flags", Bits(c.button_flags, text::kButtonFlags));
      if (c.delay != 0) out_.Line(i, "delay", std::to_string(c.delay));
      if (c.repeat != 0) out_.Line(i, "repeat", std::to_string(c.repeat));
    }
    if (c.kind == Kind::CheckBox) {
      if (c.use) {
        // Always all three, in the order type, size, extra, the only order the reader's Variable
        // accepts.
        out_.Line(i, "variable", "type=" + std::to_string(c.use->type) + " size=" + std::to_string(c.use->size) +
                                     " extra=" + std::to_string(c.use->extra));
      }
      // A present value is written even when it is empty, unlike the fields written through
      // OptionalText.
      if (c.true_value) out_.Line(i, "true-value", QuoteText(*c.true_value));
      if (c.false_value) out_.Line(i, "false-value", QuoteText(*c.false_value));
    }
    if (c.kind != Kind::Button) OptionalText(i, "extension-text", c.extension_text);
  }

  // An empty text is left out, so on reading the member keeps its default.
  void OptionalText(int indent, std::string_view name, const std::string& value) {
    if (!value.empty()) out_.Line(indent, name, QuoteText(value));
  }

  // Each line appears if either of its two values is given; the other one is then written as "-".
  void Rectangle(int indent, const Position& p) {
    if (IsGiven(p.x) || IsGiven(p.y)) out_.Line(indent, "at", Coordinate(p.x) + " " + Coordinate(p.y));
    if (IsGiven(p.width) || IsGiven(p.height)) {
      out_.Line(indent, "size", Coordinate(p.width) + " " + Coordinate(p.height));
    }
  }

  // A given style is split three ways: weight= always, the named style bits as words, and any bit
  // outside the weight and the names as style-bits=; the reader ORs them back into one value.
  void Font(int indent, const std::optional<FontRecord>& font) {
    if (!font) return;
    std::string line = QuoteText(font->face) + " " + std::to_string(font->size);
    if (font->charset != kCharsetDefault) line += " charset=" + std::to_string(font->charset);
    if (font->colour != kColourNotGiven) line += " colour=" + Hex(font->colour);
    if (font->style != kStyleNotGiven) {
      line += " weight=" + std::to_string(font->style & kStyleWeightMask);
      std::string named = Bits(font->style & (text::kStyleNamedBits & ~kStyleWeightMask), text::kFontStyles);
      if (!named.empty()) line += " " + named;
      if (font->style & ~text::kStyleNamedBits) line += " style-bits=" + Hex(font->style & ~text::kStyleNamedBits);
    }
    out_.Line(indent, "font", line);
  }

  // "none" is written when the triple is present but holds no given colour, so the optional stays
  // present on reading.
  void Colours(int indent, const std::optional<ColourTriple>& colours) {
    if (!colours) return;
    std::string line;
    auto add = [&](std::string_view name, std::uint32_t value) {
      if (value == kColourNotGiven) return;
      (line += line.empty() ? "" : " ") += std::string(name) + "=" + Hex(value);
    };
    add("background", colours->colour);
    add("selected", colours->selected_colour);
    add("selected-fill", colours->selected_fill_colour);
    out_.Line(indent, "colours", line.empty() ? "none" : line);
  }

  // Left out for kLayoutInherit; other values are written as their name or in decimal, both of
  // which LayoutField reads.
  void Layout(int indent, std::uint8_t layout) {
    if (layout != kLayoutInherit) out_.Line(indent, "layout", Choice(layout, text::kLayouts));
  }

  void Keys(int indent, std::string_view name, const std::vector<std::uint32_t>& keys) {
    if (keys.empty()) return;
    std::string line;
    for (std::uint32_t key : keys) (line += line.empty() ? "" : " ") += Hex(key);
    out_.Line(indent, name, line);
  }

  void Names(int indent, std::string_view name, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string line;
    for (const std::string& n : names) (line += line.empty() ? "" : " ") += QuoteText(n);
    out_.Line(indent, name, line);
  }

  TextOut out_;
};

// The heading lines begin with "#", which the reader ignores. Each data line holds up to 32 bytes
// in lowercase hexadecimal, and its offset is the byte position plus 2, the numbering the reader's
// Data expects: 70 bytes give lines at 2, 34 and 66 with 32, 32 and 6 bytes.
std::string DataLines(std::span<const std::byte> data) {
  std::string out =
      "\n# The data area exactly as stored: its layout is not the one the records above would\n"
      "# be given. Remove these lines to lay the records out anew after changing them.\n";
  for (std::size_t at = 0; at < data.size(); at += text::kDataBytesPerLine) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "data %zu ", at + 2);
    out += offset;
    for (std::size_t i = at; i < data.size() && i < at + text::kDataBytesPerLine; ++i) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", std::to_integer<unsigned>(data[i]));
      out += pair;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

// A quote or backslash gets a backslash; control bytes, 0x7F and the bytes IsUnassigned reports
// become \xHH in uppercase, e.g. a newline byte becomes \x0A; every other byte is converted from
// the code page and appended as UTF-8.
std::string QuoteText(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      (quoted += '\\') += c;
    } else if (byte < 0x20 || byte == 0x7F || IsUnassigned(byte)) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      AppendUtf8(quoted, CodePageToUnicode(byte));
    }
  }
  return quoted + "\"";
}

// The records alone, without data lines.
std::string DefinitionToText(const Definition& definition) { return DefinitionText().Write(definition); }

// Lays the read definition out again and, only when that differs byte for byte from the resource,
// appends the stored data area found after the first key.size() + 1 bytes, so that TextToResource
// rebuilds the exact resource rather than the new layout.
std::expected<std::string, FormatError> ResourceToText(std::span<const std::byte> resource) {
  std::expected<Definition, FormatError> definition = ReadDefinition(resource);
  if (!definition) return std::unexpected(definition.error());
  std::string out = DefinitionToText(*definition);
  std::vector<std::byte> laid_out = WriteDefinition(*definition);
  if (!std::ranges::equal(laid_out, resource)) out += DataLines(resource.subspan(definition->key.size() + 1));
  return out;
}

}  // namespace windef
