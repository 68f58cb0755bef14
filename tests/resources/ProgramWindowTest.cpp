// The program's window: its description read back, and its resource byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "resources/DefinitionReader.h"
#include "resources/DefinitionWriter.h"
#include "resources/ProgramControls.h"
#include "app/ProgramResources.h"
#include "resources/ProgramWindow.h"
#include "runtime/module/Ascii.h"
#include "tests/resources/RecordBytes.h"

namespace windef {
namespace {

// The high bit alone, written in a coordinate or size field that is not given; the read-back test
// expects exactly these fields as kNotGiven, for example the window's x and y at 49 + 13 and 49 +
// 17.
constexpr std::uint32_t kNotGivenBits = 0x80000000;

// The resource as the format lays it out: record offset, then content. Every
// other byte is zero.
std::vector<std::byte> ExpectedProgramResource() {
  // The key is read back as Definition::key; the whole resource comes to 654 bytes, as the first
  // test asserts.
  testing::RecordBytes r("Quindle$Quindle", 638);
  // Every offset below is a position in the data area, and a record points at its texts and at the
  // next record by these offsets.
  r.I32(2, 49);  // data header: the first window record
  // Texts end with a zero byte: "Caption" takes 6 to 13, so the label starts at 14, and
  // "P2$WINDOW" takes 14 to 23, which puts the font record at 24.
  r.Text(6, "Caption").Text(14, "P2$WINDOW");
  // The fields are, in order, the face name's offset 40, then 10 and 1, then two all-ones words;
  // the read-back test expects FontRecord{"Segoe UI", 10, kCharsetDefault, kColourNotGiven,
  // kStyleNotGiven}.
  r.I32(24, 40).U8(28, 10).U8(29, 1).U32(32, 0xFFFFFFFF).U32(36, 0xFFFFFFFF);  // font record
  // "Segoe UI" and its zero take 40 to 48, so the window record starts at 49.
  r.Text(40, "Segoe UI");
  // Window record at 49.
  r.U8(49, 25).I32(49 + 1, 0).U32(49 + 5, 0x10).U32(49 + 13, kNotGivenBits).U32(49 + 17, kNotGivenBits);
  // Width 276 and height 140, then the offsets of the first control (186), the label (14), the
  // font record (24) and the caption (6).
  r.I32(49 + 21, 276).I32(49 + 25, 140).I32(49 + 29, 186).I32(49 + 33, 14).I32(49 + 37, 24).I32(49 + 41, 6);
  r.U32(49 + 82, 0x40);
  // Button record at 186.
  r.Text(166, "Close").Text(172, "?CANCELBUTTON");
  // +1 links to the next control at 309, +13 is control number 1 and +17 points to its label at
  // 172; "Close" takes 166 to 171 and "?CANCELBUTTON" takes 172 to 185, which puts the record at
  // 186.
  r.U8(186, 9).I32(186 + 1, 309).I32(186 + 13, 1).I32(186 + 17, 172);
  // x 223, y 118, width 42, height 14, as the read-back test expects.
  r.I32(186 + 21, 223).I32(186 + 25, 118).I32(186 + 29, 42).I32(186 + 33, 14);
  // A button keeps its text offset at +69, while a string keeps it at +41, so the layout after the
  // position depends on the record's kind.
  r.I32(186 + 69, 166).I32(186 + 86, 15);
  // String record at 309.
  r.Text(282, "Variable Number 1").Text(300, "?STRING1");
  // "Variable Number 1" takes 282 to 299 and "?STRING1" takes 300 to 308; the record links on to
  // the first check box at 399.
  r.U8(309, 2).I32(309 + 1, 399).I32(309 + 13, 2).I32(309 + 17, 300);
  // A string has only x and y here; its width and height carry the not-given bits.
  r.I32(309 + 21, 13).I32(309 + 25, 18).U32(309 + 29, kNotGivenBits).U32(309 + 33, kNotGivenBits);
  r.I32(309 + 41, 282);
  // Check box records at 399 and 542, each after its label, use descriptor and values.
  struct Box { std::int32_t at, next, number, label_at, use_at, true_at, false_at, x, y, text_at; };
  // The first box's text offset 0 reads back as an empty text, and the second box's next-record
  // offset 0 ends the chain of controls.
  for (Box b : {Box{399, 542, 3, 373, 386, 395, 397, 86, 18, 0}, Box{542, 0, 4, 516, 529, 538, 540, 13, 38, 497}}) {
    // Nine bytes, 1 then the words 1 and 0, which read back as UseDescriptor{kUseTypeUnsigned8, 1,
    // 0}; for the first box they take 386 to 394, so "1" sits at 395 and "0" at 397, and the
    // record follows at 399.
    r.U8(b.use_at, 1).U32(b.use_at + 1, 1).U32(b.use_at + 5, 0);
    r.Text(b.true_at, "1").Text(b.false_at, "0");
    r.U8(b.at, 12).I32(b.at + 1, b.next).I32(b.at + 13, b.number).I32(b.at + 17, b.label_at);
    r.I32(b.at + 21, b.use_at);
    // x and y sit one word later than in the button and string records, because +21 holds the use
    // descriptor's offset.
    r.I32(b.at + 25, b.x).I32(b.at + 29, b.y).U32(b.at + 33, kNotGivenBits).U32(b.at + 37, kNotGivenBits);
    r.I32(b.at + 73, b.text_at).I32(b.at + 85, b.true_at).I32(b.at + 89, b.false_at);
  }
  // "?BYVARIABLE1" and its zero take 373 to 385, which puts the first box's use descriptor at 386.
  r.Text(373, "?BYVARIABLE1");
  // " Variable Number 2" takes 497 to 515 and its label 516 to 528; then come the descriptor at
  // 529, the values at 538 and 540, and the record at 542.
  r.Text(497, " Variable Number 2").Text(516, "?BYVARIABLE2");
  return r.Bytes();
}

// The first position at which two byte strings differ, for a readable failure.
std::size_t FirstDifference(const std::vector<std::byte>& a, std::span<const std::byte> b) {
  // If one string is a prefix of the other, this returns the shorter size; that differs from
  // expected.size() whenever the sizes differ, so a shorter result still fails.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(ProgramWindow, WriterLaysOutTheRecordByteForByte) {
  std::vector<std::byte> expected = ExpectedProgramResource();
  // Checks the hand-built bytes themselves before anything is compared with them.
  ASSERT_EQ(expected.size(), 654u);
  std::vector<std::byte> written = WriteDefinition(ProgramWindowDefinition());
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_EQ(FirstDifference(expected, written), expected.size()) << "resource position of the first difference";
}

TEST(ProgramWindow, TheProgramEmbedsTheRecordAsQuindleRsc) {
  const runtime::Resource* found = nullptr;
  // The type is matched ignoring case and the name exactly; if more than one resource matches, the
  // last one is kept.
  for (const runtime::Resource& resource : ProgramResources()) {
    if (runtime::EqualsIgnoringCase(resource.type, "DABDUMP") && resource.name == "QUINDLE_RSC") found = &resource;
  }
  ASSERT_NE(found, nullptr);
  std::vector<std::byte> expected = ExpectedProgramResource();
  ASSERT_EQ(found->bytes.size(), expected.size());
  EXPECT_EQ(FirstDifference(expected, found->bytes), expected.size());
}

// The build compiles resources/ProgramWindow.txt twice: for the program and
// for these tests. Both are the record above.
TEST(ProgramWindow, TheTextFileCompilesToTheRecordTheProgramEmbeds) {
  std::vector<std::byte> expected = ExpectedProgramResource();
  // This is the copy of the text file compiled for the tests; the loop below checks it against the
  // program's embedded copy.
  std::span<const std::byte> compiled = ProgramWindowResource();
  ASSERT_EQ(compiled.size(), expected.size());
  EXPECT_EQ(FirstDifference(expected, compiled), expected.size());
  for (const runtime::Resource& resource : ProgramResources()) {
    if (resource.name == "QUINDLE_RSC") {
      EXPECT_TRUE(std::ranges::equal(resource.bytes, compiled));
    }
  }
}

TEST(ProgramWindow, ReadsBackAsTheWindowAndItsFourControls) {
  std::expected<Definition, FormatError> read = ReadDefinition(ExpectedProgramResource());
  // read.error() is streamed only when the assertion fails, which is the only case where read
  // holds an error.
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->key, "Quindle$Quindle");
  ASSERT_EQ(read->windows.size(), 1u);
  const Window& w = read->windows[0];
  EXPECT_EQ(w.kind, Kind::Window);
  EXPECT_EQ(w.label, "P2$WINDOW");
  EXPECT_EQ(w.text, "Caption");
  EXPECT_EQ(w.position, (Position{kNotGiven, kNotGiven, 276, 140}));
  EXPECT_EQ(w.flags_a, WindowFlagsA::Center);
  EXPECT_EQ(w.flags_a & WindowFlagsA::UnitsMask, WindowFlagsA::UnitsDialog);
  EXPECT_EQ(w.flags_b, WindowFlagsB::FrameDouble);
  EXPECT_EQ(w.flags_b & WindowFlagsB::System, 0u);
  EXPECT_EQ(w.font, (FontRecord{"Segoe UI", 10, kCharsetDefault, kColourNotGiven, kStyleNotGiven}));
  EXPECT_EQ(w.colours, std::nullopt);
  EXPECT_TRUE(w.icon.empty() && w.message.empty() && w.help.empty() && w.cursor.empty() && w.wallpaper.empty());
  EXPECT_TRUE(w.alert_keys.empty() && w.drop_names.empty());
  EXPECT_FALSE(w.has_menu_bar || w.has_tool_bar || w.has_status_bar);
  EXPECT_EQ(w.timer, 0u);
  EXPECT_EQ(w.layout, kLayoutInherit);

  // The controls come back in the order of the chain of record links: button, string, then the two
  // check boxes.
  ASSERT_EQ(w.controls.size(), 4u);
  struct Expected {
    std::uint8_t kind;
    std::int32_t number;
    std::string_view label, text;
    Position position;
    bool bound;
  };
  const Expected expected[] = {
      {Kind::Button, 1, "?CANCELBUTTON", "Close", {223, 118, 42, 14}, false},
      {Kind::String, 2, "?STRING1", "Variable Number 1", {13, 18, kNotGiven, kNotGiven}, false},
      {Kind::CheckBox, 3, "?BYVARIABLE1", "", {86, 18, kNotGiven, kNotGiven}, true},
      {Kind::CheckBox, 4, "?BYVARIABLE2", " Variable Number 2", {13, 38, kNotGiven, kNotGiven}, true},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const Control& c = w.controls[i];
    const Expected& e = expected[i];
    // Any failure inside the loop names the control's label.
    SCOPED_TRACE(e.label);
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ(c.number, e.number);
    EXPECT_EQ(c.label, e.label);
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ(c.position, e.position);
    EXPECT_EQ(c.flags, 0u) << "none is hidden, disabled or skipped";
    EXPECT_EQ(c.font, std::nullopt);
    EXPECT_EQ(c.colours, std::nullopt);
    EXPECT_EQ(c.help, HelpBlock{});
    EXPECT_TRUE(c.cursor.empty() && c.icon.empty() && c.drop_names.empty());
    EXPECT_EQ(c.layout, kLayoutInherit);
    // Only the check boxes carry a use descriptor and true and false values.
    if (e.bound) {
      EXPECT_EQ(c.use, (UseDescriptor{kUseTypeUnsigned8, 1, 0}));
      EXPECT_EQ(c.true_value, "1");
      EXPECT_EQ(c.false_value, "0");
    } else {
      EXPECT_EQ(c.use, std::nullopt);
    }
  }
  // Of the four controls, only the button has a standard action.
  EXPECT_EQ(w.controls[0].standard_action, kStandardActionClose);
  EXPECT_EQ(w.controls[0].button_flags, 0) << "neither the default button nor required";
}


// The program's code names its window and controls through ProgramControls.h;
// the record compiled from the text file must carry the same names.
TEST(ProgramWindow, TheRecordCarriesTheNamesTheProgramsCodeUses) {
  const Definition definition = ProgramWindowDefinition();
  EXPECT_EQ(definition.key, kProgramWindowKey);
  ASSERT_EQ(definition.windows.size(), 1u);
  const Window& w = definition.windows[0];
  EXPECT_EQ(w.label, kProgramWindowLabel);
  const std::pair<std::string_view, std::int32_t> controls[] = {
      {"?CANCELBUTTON", kCloseControl},
      {"?STRING1", kStringControl},
      {"?BYVARIABLE1", kByVariable1Control},
      {"?BYVARIABLE2", kByVariable2Control},
  };
  for (const auto& [label, number] : controls) {
    // The search goes by label, so the test does not depend on the order in which the controls are
    // laid out.
    const auto found =
        std::find_if(w.controls.begin(), w.controls.end(), [&](const Control& c) { return c.label == label; });
    ASSERT_NE(found, w.controls.end()) << label;
    EXPECT_EQ(found->number, number) << label;
  }
}

}  // namespace
}  // namespace windef
