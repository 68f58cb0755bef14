// The text form of window definition resources: compile(dump(r)) gives r back byte for byte, and broken texts are refused where they break.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "resources/DefinitionReader.h"
#include "resources/DefinitionWriter.h"
#include "resources/ProgramWindow.h"
#include "resources/TextReader.h"
#include "resources/TextWriter.h"

namespace windef {
namespace {

// Random records that reach every field, every flag bit and every byte of the code page.
class RecordGenerator {
 public:
  // A fixed seed gives the same records on every run, so a failure can be repeated.
  explicit RecordGenerator(std::uint32_t seed) : random_(seed) {}

  // The key is 0 to 20 bytes long, and about one window in six is a top-level record.
  Definition Next() {
    Definition d;
    d.key = Text(0, 20);
    for (int i = Between(0, 3); i > 0; --i) d.windows.push_back(OneIn(6) ? TopLevel() : NextWindow());
    return d;
  }

 private:
  // Only the label and the unit bits are set, because the text form refuses any other field on a
  // top-level record.
  Window TopLevel() {
    Window w;
    w.kind = Kind::OtherTopLevel;
    w.label = Text(0, 12);
    w.flags_a = U32() & WindowFlagsA::UnitsMask;
    return w;
  }

  Window NextWindow() {
    Window w;
    // Bits() may set flag bits that have no name; the text form must carry those bits as well.
    w.flags_a = Bits();
    w.drop_names = Names();
    w.position = NextPosition();
    w.label = Text(0, 12);
    w.font = MaybeFont();
    w.text = Text(0, 30);
    w.colours = MaybeColours();
    w.layout = static_cast<std::uint8_t>(U32());
    w.icon = Text(0, 8);
    w.message = Text(0, 8);
    w.help = Text(0, 8);
    w.alert_keys = Keys();
    w.flags_b = Bits();
    w.palette = Sometimes();
    w.timer = Sometimes();
    w.has_menu_bar = OneIn(3);
    w.has_tool_bar = OneIn(3);
    w.has_status_bar = OneIn(3);
    w.cursor = Text(0, 8);
    // Masked, so only the bits that make up the wallpaper mode can be set.
    w.wallpaper_mode = static_cast<std::uint8_t>(U32() & kWallpaperModeMask);
    w.wallpaper = Text(0, 8);
    w.dock = static_cast<std::uint8_t>(Sometimes());
    w.docked = static_cast<std::uint8_t>(Sometimes());
    for (int i = Between(0, 5); i > 0; --i) w.controls.push_back(NextControl());
    return w;
  }

  Control NextControl() {
    static constexpr std::uint8_t kKinds[] = {Kind::String, Kind::Button, Kind::CheckBox};
    Control c;
    c.kind = kKinds[Between(0, 2)];
    c.flags = Bits();
    c.drop_names = Names();
    c.number = static_cast<std::int32_t>(U32());
    c.label = Text(0, 14);
    c.position = NextPosition();
    c.text = Text(0, 30);
    c.font = MaybeFont();
    c.cursor = Text(0, 6);
    c.colours = MaybeColours();
    c.layout = static_cast<std::uint8_t>(Sometimes());
    // The kind-specific fields are set only for the kinds that carry them: strings get the
    // justification offset and angle, and the other kinds get the help block and icon.
    if (c.kind == Kind::String) {
      c.justification_offset = static_cast<std::int32_t>(Sometimes());
      c.angle = static_cast<std::int16_t>(Sometimes());
    } else {
      c.help = {Text(0, 6), Text(0, 6), Text(0, 6), Sometimes(), Keys()};
      c.icon = Text(0, 6);
    }
    if (c.kind != Kind::Button) c.extension_text = Text(0, 6);
    if (c.kind == Kind::Button) {
      // Half the buttons get the named close action, which the text writes as "action close"; the
      // rest get any number.
      c.standard_action = OneIn(2) ? kStandardActionClose : static_cast<std::int32_t>(Sometimes());
      c.button_flags = static_cast<std::uint8_t>(Sometimes());
      c.delay = static_cast<std::uint16_t>(Sometimes());
      c.repeat = static_cast<std::uint16_t>(Sometimes());
    }
    if (c.kind == Kind::CheckBox) {
      // Each of these three is left out one time in four, so check boxes with and without them are
      // covered.
      if (!OneIn(4)) c.use = UseDescriptor{static_cast<std::uint8_t>(U32()), Sometimes(), Sometimes()};
      if (!OneIn(4)) c.true_value = Text(0, 3);
      if (!OneIn(4)) c.false_value = Text(0, 3);
    }
    return c;
  }

  Position NextPosition() {
    // A third of the coordinates are not given; the rest are either a full 32-bit word or a value
    // from Sometimes().
    auto coordinate = [&] { return OneIn(3) ? kNotGiven : static_cast<std::int32_t>(OneIn(2) ? U32() : Sometimes()); };
    return {coordinate(), coordinate(), coordinate(), coordinate()};
  }

  std::optional<FontRecord> MaybeFont() {
    if (OneIn(2)) return std::nullopt;
    // The style is not given a third of the time, 0 a third of the time, and any word otherwise.
    std::uint32_t style = OneIn(3) ? kStyleNotGiven : OneIn(2) ? 0 : U32();
    // The values inside braces are worked out left to right, so the random draws happen in a fixed
    // order and the same seed gives the same record.
    return FontRecord{Text(0, 12), static_cast<std::uint8_t>(U32()), static_cast<std::uint8_t>(Sometimes() + 1),
                      OneIn(2) ? kColourNotGiven : U32(), style};
  }

  std::optional<ColourTriple> MaybeColours() {
    if (OneIn(2)) return std::nullopt;
    auto colour = [&] { return OneIn(2) ? kColourNotGiven : U32(); };
    return ColourTriple{colour(), colour(), colour()};
  }

  std::vector<std::uint32_t> Keys() {
    std::vector<std::uint32_t> keys;
    // Half the time there are no keys; otherwise there are 1 to 3.
    for (int i = OneIn(2) ? 0 : Between(1, 3); i > 0; --i) keys.push_back(U32());
    return keys;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Each name is at least one byte long.
    for (int i = OneIn(2) ? 0 : Between(1, 3); i > 0; --i) names.push_back(Text(1, 6));
    return names;
  }

  // Any byte but zero, the code page's unassigned and control bytes included.
  std::string Text(int shortest, int longest) {
    std::string text;
    for (int i = Between(shortest, longest); i > 0; --i) {
      // One character in four is any byte from 1 to 255, and the rest are printable ASCII; zero is
      // never drawn, since a text cannot hold a zero byte.
      text += OneIn(4) ? static_cast<char>(Between(1, 255)) : static_cast<char>(Between(' ', '~'));
    }
    return text;
  }

  // Every bit may be set, named or not.
  std::uint32_t Bits() { return OneIn(3) ? 0 : OneIn(2) ? U32() & 0xFFFF : U32(); }
  // Half the time 0, a quarter of the time a single byte, and a quarter of the time a full word.
  std::uint32_t Sometimes() { return OneIn(2) ? 0 : OneIn(2) ? U32() & 0xFF : U32(); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(random_()); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // True with a chance of 1 in n.
  bool OneIn(int n) { return Between(1, n) == 1; }

  std::mt19937 random_;
};

// compile(dump(bytes)) == bytes; the failure names what went wrong.
void ExpectRoundTrip(std::span<const std::byte> bytes, const std::string& what) {
  std::expected<std::string, FormatError> text = ResourceToText(bytes);
  ASSERT_TRUE(text) << what << ": " << text.error().message;
  std::expected<std::vector<std::byte>, TextError> compiled = TextToResource(*text);
  // The error's line and column refer to the dumped text, so the text is printed with them.
  ASSERT_TRUE(compiled) << what << ": " << compiled.error().line << ":" << compiled.error().column << ": "
                        << compiled.error().message << "\n" << *text;
  EXPECT_TRUE(std::ranges::equal(*compiled, bytes)) << what << "\n" << *text;
}

TEST(TextForm, RandomRecordsRoundTripByteForByte) {
  RecordGenerator generator(20240527);
  // The trailing bytes come from their own engine, so adding them does not shift the generator's
  // sequence of records.
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::byte> bytes = WriteDefinition(generator.Next());
    // A quarter get bytes the reader passes over at the end of the data
    // area, so that the text must carry the data area itself.
    if (random() % 4 == 0) {
      // Appends 1 to 8 random bytes after the written records.
      for (unsigned n = 1 + random() % 8; n > 0; --n) bytes.push_back(std::byte{static_cast<std::uint8_t>(random())});
    }
    ExpectRoundTrip(bytes, "record " + std::to_string(i));
    // Stops at the first failing record, so that one bad case does not produce thousands of
    // reports.
    if (HasFailure()) return;
  }
}

TEST(TextForm, TheProgramsRecordRoundTripsAndReadsAsWritten) {
  std::span<const std::byte> bytes = ProgramWindowResource();
  ASSERT_EQ(bytes.size(), 654u);
  ExpectRoundTrip(bytes, "the program's record");
  std::string text = *ResourceToText(bytes);
  // Without a "data" line, the text describes the record field by field.
  EXPECT_EQ(text.find("data "), std::string::npos) << "the program's record is laid out as the writer lays it";
  // The indentation is two spaces per level: the control sits under its window, and its fields sit
  // under the control.
  EXPECT_NE(text.find("  button 1 \"?CANCELBUTTON\"\n    text \"Close\"\n    at 223 118\n    size 42 14\n"
                      "    action close\n"),
            std::string::npos)
      << text;
}

// Every record of the fuzzers' seed corpora that the reader accepts.
TEST(TextForm, EveryAcceptedRecordOfTheTestDataRoundTrips) {
  int accepted = 0;
  for (const char* folder : {"windef_reader_fuzzer", "window_build_fuzzer"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUINDLE_CORPUS_DIR) / folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::vector<char> chars{std::istreambuf_iterator<char>(file), {}};
      std::span<const std::byte> bytes = std::as_bytes(std::span(chars));
      // Records that the reader refuses are skipped; only accepted records have to round-trip.
      if (!ReadDefinition(bytes)) continue;
      ++accepted;
      ExpectRoundTrip(bytes, entry.path().string());
    }
  }
  // Guards against the loop passing because there was nothing to check.
  EXPECT_GT(accepted, 0) << "the corpora hold no record that the reader accepts";
}

TEST(TextForm, TextsAreUtf8InTheCodePage) {
  Definition d{"K", {Window{}}};
  d.windows[0].label = "W";
  // The text mixes bytes above 0x7F, a quote, a backslash, and the bytes 0x81 and 0x01.
  d.windows[0].text = "caf\xE9 \x80 \"q\" \\ \x81\x01";
  std::string text = DefinitionToText(d);
  // Bytes that the code page maps to characters are written as UTF-8, the quote and the backslash
  // are escaped, and 0x81 and 0x01 stay as \x escapes.
  EXPECT_NE(text.find("caption \"caf\xC3\xA9 \xE2\x82\xAC \\\"q\\\" \\\\ \\x81\\x01\""), std::string::npos) << text;
  ExpectRoundTrip(WriteDefinition(d), "texts");
}

struct BrokenText {
  const char* text;
  int line;
  int column;
  const char* message;
};

TEST(TextForm, BrokenTextsAreRefusedAtTheirLineAndColumn) {
  // Columns count bytes from 1; for example, in `  caption "` the quote is byte 11, so the
  // snowman's first byte, the lone \xC3 and the backslash of \q are all refused at column 12.
  const BrokenText cases[] = {
      {"", 1, 1, "expected \"key\""},
      {"window \"W\"\n", 1, 1, "expected \"key\" and the resource's key first"},
      {"key K\n", 1, 5, "expected a quoted text"},
      {"key \"K\n", 1, 7, "expected a closing quote"},
      {"key \"K\" \"L\"\n", 1, 9, "expected the end of the line"},
      {"key \"K\"\ncaption \"C\"\n", 2, 1, "expected \"window\" or \"top-level\""},
      {"key \"K\"\nwindow \"W\"\n  colour 0x1\n", 3, 3, "expected a window field, not \"colour\""},
      {"key \"K\"\nwindow \"W\"\n  caption \"\xE2\x98\x83\"\n", 3, 12, "U+2603 is not in the code page"},
      {"key \"K\"\nwindow \"W\"\n  caption \"a\\x00\"\n", 3, 13, "cannot hold a zero byte"},
      {"key \"K\"\nwindow \"W\"\n  caption \"\\q\"\n", 3, 12, "expected \\\""},
      {"key \"K\"\nwindow \"W\"\n  caption \"\xC3\"\n", 3, 12, "expected UTF-8"},
      {"key \"K\"\nwindow \"W\"\n  flags center sideways\n", 3, 16, "expected a window flag"},
      {"key \"K\"\nwindow \"W\"\n  frame round\n", 3, 9, "expected one of single, resize, double, none"},
      {"key \"K\"\nwindow \"W\"\n  size 10\n", 3, 10, "expected two numbers"},
      {"key \"K\"\nwindow \"W\"\n  at x 1\n", 3, 6, "expected a number"},
      {"key \"K\"\nwindow \"W\"\n  caption \"a\"\n  caption \"b\"\n", 4, 3, "\"caption\" is given twice"},
      {"key \"K\"\nwindow \"W\"\n  font \"F\" 300\n", 3, 12, "expected a number from 0 to 255"},
      {"key \"K\"\nwindow \"W\"\n  font \"F\" 9 bold\n", 3, 14, "expected charset=, colour="},
      {"key \"K\"\nwindow \"W\"\n  font \"F\" 9 weight=4000\n", 3, 21, "from 0 to 2047 after weight="},
      {"key \"K\"\nwindow \"W\"\n  timer -1\n", 3, 9, "expected a number from 0 to 4294967295"},
      {"key \"K\"\nbutton 1 \"?B\"\n", 2, 1, "expected \"window\" before its controls"},
      {"key \"K\"\nwindow \"W\"\n  string 2 \"?S\"\n    action close\n", 4, 5, "expected a field of a string"},
      {"key \"K\"\nwindow \"W\"\n  button 1 \"?B\"\n    variable type=1 size=1 extra=0\n", 4, 5,
       "expected a field of a button"},
      {"key \"K\"\nwindow \"W\"\n  check-box 3 \"?C\"\n    variable type=1 size=1\n", 4, 27, "expected type=, size="},
      {"key \"K\"\nwindow \"W\"\n  check-box 3 \"?C\"\n    variable size=1 type=1 extra=0\n", 4, 14, "expected type="},
      {"key \"K\"\ntop-level \"T\"\n  caption \"C\"\n", 3, 3, "a top-level record keeps only its label and units"},
      {"key \"K\"\ndata 3 00\n", 2, 6, "expected the record offset 2"},
      {"key \"K\"\ndata 2 0g\n", 2, 8, "expected a hexadecimal digit"},
      {"key \"K\"\ndata 2 00\nwindow \"W\"\n", 3, 1, "nothing may follow the data area"},
      {"key \"K\"\ndata 2 ff000000\n", 2, 1, "expected a data area the reader accepts"},
      {"key \"K\"\nwindow \"W\"\ndata 2 00000000\n", 3, 1, "does not hold the records described above"},
  };
  for (const BrokenText& c : cases) {
    std::expected<std::vector<std::byte>, TextError> compiled = TextToResource(c.text);
    // Every case must be refused; then the line, the column and part of the message are checked.
    ASSERT_FALSE(compiled) << c.text;
    EXPECT_EQ(compiled.error().line, c.line) << c.text << compiled.error().message;
    EXPECT_EQ(compiled.error().column, c.column) << c.text << compiled.error().message;
    EXPECT_NE(compiled.error().message.find(c.message), std::string::npos)
        << c.text << "\ngave: " << compiled.error().message << "\nwant: " << c.message;
  }
}

}  // namespace
}  // namespace windef
