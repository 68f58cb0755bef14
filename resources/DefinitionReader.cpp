// Reading a window definition resource into its records, checking it as it goes.
#include "resources/DefinitionReader.h"

#include <algorithm>
#include <unordered_set>

#include "resources/DataArea.h"
#include "resources/RecordLayout.h"

namespace windef {
namespace {

namespace L = layout;

// Remembers the records of one chain so that a chain that comes back to a
// record it passed is noticed instead of walked for ever.
class ChainGuard {
 public:
  // A fresh guard is made for each walk, so only a repeat within one chain is refused; two
  // different chains may still reach the same record. The guard holds a reference to the area, so
  // it must not outlive it.
  ChainGuard(DataArea& area, std::string_view what) : area_(area), what_(what) {}

  // False, with the error noted, when `offset` was visited before.
  bool Visit(std::int32_t offset) {
    // The set's insert reports false for an offset already present. For example, a chain 10 → 40 →
    // 10 passes 10 and 40, then the second Visit(10) notes the error and returns false, which ends
    // the caller's loop.
    if (seen_.insert(offset).second) return true;
    area_.Fail(std::string(what_) + " loops back to offset " + std::to_string(offset), offset);
    return false;
  }

 private:
  DataArea& area_;
  std::string_view what_;
  std::unordered_set<std::int32_t> seen_;
};

// Walks from the data header through the window chain and each window's control chain, building
// the structs as it goes. Every read goes through area_. Results are still built after an error
// has been noted; ReadDefinition discards them when the area reports a failure.
class Reader {
 public:
  explicit Reader(DataArea& area) : area_(area) {}

  std::vector<Window> Windows() {
    std::vector<Window> windows;
    // The data header sits at the first record offset; its first 32-bit value is the offset of the
    // first window record.
    std::optional<RecordView> header = area_.Record(L::kOffsetBase, L::kDataHeaderSize, "data header");
    if (!header) return windows;
    ChainGuard guard(area_, "window chain");
    // Because && short-circuits, a kNoRecord link ends the loop before Visit, so 0 is never put in
    // the guard's set. A revisited offset makes Visit return false and ends the walk.
    for (std::int32_t offset = header->I32(0); offset != L::kNoRecord && guard.Visit(offset);) {
      std::optional<RecordView> record = area_.Record(offset, L::window::kSize, "window record");
      if (!record) break;
      windows.push_back(ReadWindow(*record));
      // The next link is taken from the same view only after the whole window, controls included,
      // has been read.
      offset = record->I32(L::window::kNext);
    }
    return windows;
  }

 private:
  Window ReadWindow(const RecordView& r) {
    namespace W = L::window;
    Window w;
    w.kind = r.U8(W::kKind);
    // Kind 26 keeps only the units bits of flags A and its label. For example, flags A of 0x310
    // become 0x300, which is pixels.
    if (w.kind == Kind::OtherTopLevel) {
      w.flags_a = r.U32(W::kFlagsA) & WindowFlagsA::UnitsMask;
      w.label = area_.Text(r.I32(W::kLabel), "window label");
      return w;
    }
    // Any other kind is noted as a failure. The window is still pushed with only its kind set, and
    // the noted failure makes ReadDefinition return the error.
    if (w.kind != Kind::Window) {
      area_.Fail("record at offset " + std::to_string(r.Offset()) + " has kind " + std::to_string(w.kind) +
                     ", not a window record",
                 r.Offset());
      return w;
    }
    w.flags_a = r.U32(W::kFlagsA);
    w.drop_names = DropNames(r.I32(W::kDropNames));
    w.position = {r.I32(W::kX), r.I32(W::kY), r.I32(W::kWidth), r.I32(W::kHeight)};
    w.label = area_.Text(r.I32(W::kLabel), "window label");
    w.font = Font(r.I32(W::kFont));
    w.text = area_.Text(r.I32(W::kText), "window caption");
    w.colours = Colours(r.I32(W::kColours));
    w.layout = r.U8(W::kLayout);
    w.icon = area_.Text(r.I32(W::kIcon), "window icon name");
    w.message = area_.Text(r.I32(W::kMessage), "window message");
    w.help = area_.Text(r.I32(W::kHelp), "window help");
    w.alert_keys = AlertKeys(r.I32(W::kAlertKeys));
    w.flags_b = r.U32(W::kFlagsB);
    w.palette = r.U32(W::kPalette);
    w.timer = r.U32(W::kTimer);
    // Menu, tool and status bar records are kept only as presence flags, as returned by
    // OpaqueRecord.
    w.has_menu_bar = OpaqueRecord(r.I32(W::kMenuBar), "menu bar record");
    w.has_tool_bar = OpaqueRecord(r.I32(W::kToolBar), "tool bar record");
    w.cursor = area_.Text(r.I32(W::kCursor), "window cursor name");
    w.has_status_bar = OpaqueRecord(r.I32(W::kStatusBar), "status bar record");
    // Only the low two bits are kept. For example, a stored 0x07 becomes 3.
    w.wallpaper_mode = r.U8(W::kWallpaperMode) & kWallpaperModeMask;
    w.wallpaper = area_.Text(r.I32(W::kWallpaper), "wallpaper name");
    w.dock = r.U8(W::kDock);
    w.docked = r.U8(W::kDocked);
    w.controls = Controls(r.I32(W::kFirstControl));
    return w;
  }

  std::vector<Control> Controls(std::int32_t first) {
    std::vector<Control> controls;
    ChainGuard guard(area_, "control chain");
    for (std::int32_t offset = first; offset != L::kNoRecord && guard.Visit(offset);) {
      // Only the header is asked for first: it is long enough for the kind and the next link, so a
      // record of a kind that is not read can be passed over whatever its real length.
      std::optional<RecordView> header = area_.Record(offset, L::control::kHeaderSize, "control record");
      if (!header) break;
      std::uint8_t kind = header->U8(L::control::kKind);
      if (kind == Kind::String || kind == Kind::Button || kind == Kind::CheckBox) {
        std::optional<Control> control = ReadControl(offset, kind);
        // A record too short for its kind stops the walk, so every control after it in the chain
        // is left out.
        if (!control) break;
        controls.push_back(std::move(*control));
      }
      // FIXME: image and region records have no stored layout yet; like every
      // other kind they are passed over, so nothing is built for them.
      offset = header->I32(L::control::kNext);
    }
    return controls;
  }

  std::optional<Control> ReadControl(std::int32_t offset, std::uint8_t kind) {
    // The caller passes only string, button or check box, so the last arm of each choice means
    // check box.
    std::size_t size = kind == Kind::String   ? L::string::kSize
                       : kind == Kind::Button ? L::button::kSize
                                              : L::check_box::kSize;
    std::string_view what = kind == Kind::String   ? "string record"
                            : kind == Kind::Button ? "button record"
                                                   : "check box record";
    // The record is asked for again at the same offset, this time with the full length of its
    // kind, before any field past the header is read.
    std::optional<RecordView> r = area_.Record(offset, size, what);
    if (!r) return std::nullopt;
    namespace C = L::control;
    Control c;
    c.kind = kind;
    c.flags = r->U32(C::kFlags);
    c.drop_names = DropNames(r->I32(C::kDropNames));
    c.number = r->I32(C::kNumber);
    c.label = area_.Text(r->I32(C::kLabel), "control label");
    // The fields every kind shares are read above; the rest is filled in by the kind's own reader,
    // and anything that kind lacks keeps its default.
    if (kind == Kind::String) ReadString(*r, c);
    if (kind == Kind::Button) ReadButton(*r, c);
    if (kind == Kind::CheckBox) ReadCheckBox(*r, c);
    return c;
  }

  void ReadString(const RecordView& r, Control& c) {
    namespace S = L::string;
    c.position = ReadPosition(r, S::kPosition);
    c.justification_offset = r.I32(S::kJustification);
    c.text = area_.Text(r.I32(S::kText), "string text");
    c.font = Font(r.I32(S::kFont));
    c.cursor = area_.Text(r.I32(S::kCursor), "cursor name");
    c.colours = Colours(r.I32(S::kColours));
    c.angle = r.I16(S::kAngle);
    c.extension_text = area_.Text(r.I32(S::kExtensionText), "extension text");
    c.layout = r.U8(S::kLayout);
  }

  void ReadButton(const RecordView& r, Control& c) {
    namespace B = L::button;
    c.position = ReadPosition(r, B::kPosition);
    c.help = Help(r, B::kHelp);
    c.font = Font(r.I32(B::kFont));
    c.cursor = area_.Text(r.I32(B::kCursor), "cursor name");
    c.colours = Colours(r.I32(B::kColours));
    c.text = area_.Text(r.I32(B::kText), "button text");
    c.icon = area_.Text(r.I32(B::kIcon), "icon name");
    c.layout = r.U8(B::kLayout);
    c.standard_action = r.I32(B::kStandardAction);
    c.button_flags = r.U8(B::kButtonFlags);
    c.delay = r.U16(B::kDelay);
    c.repeat = r.U16(B::kRepeat);
  }

  void ReadCheckBox(const RecordView& r, Control& c) {
    namespace X = L::check_box;
    // A check box's variable binding comes from a separate use descriptor record; offset 0 leaves
    // `use` empty.
    c.use = Use(r.I32(X::kUse));
    c.position = ReadPosition(r, X::kPosition);
    c.help = Help(r, X::kHelp);
    c.font = Font(r.I32(X::kFont));
    c.cursor = area_.Text(r.I32(X::kCursor), "cursor name");
    c.colours = Colours(r.I32(X::kColours));
    c.text = area_.Text(r.I32(X::kText), "check box text");
    c.icon = area_.Text(r.I32(X::kIcon), "icon name");
    // True and false values go through OptionalText, so a missing value and an empty one stay
    // distinct.
    c.true_value = OptionalText(r.I32(X::kTrueValue), "true value");
    c.false_value = OptionalText(r.I32(X::kFalseValue), "false value");
    c.extension_text = area_.Text(r.I32(X::kExtensionText), "extension text");
    c.layout = r.U8(X::kLayout);
  }

  // The four position fields lie at fixed distances from `at`. Each kind places this block at its
  // own offset in its record.
  static Position ReadPosition(const RecordView& r, std::size_t at) {
    namespace P = L::position;
    return {r.I32(at + P::kX), r.I32(at + P::kY), r.I32(at + P::kWidth), r.I32(at + P::kHeight)};
  }

  // Buttons and check boxes share this block's layout at different base offsets. The alert keys
  // are a chain of list nodes and are walked separately.
  HelpBlock Help(const RecordView& r, std::size_t at) {
    namespace H = L::help;
    HelpBlock help;
    help.message = area_.Text(r.I32(at + H::kMessage), "message text");
    help.tooltip = area_.Text(r.I32(at + H::kTooltip), "tooltip text");
    help.help = area_.Text(r.I32(at + H::kHelp), "help identifier");
    help.key = r.U32(at + H::kKey);
    help.alert_keys = AlertKeys(r.I32(at + H::kAlertKeys));
    return help;
  }

  std::optional<FontRecord> Font(std::int32_t offset) {
    // Offset 0 gives no font record, so the control or window keeps an empty optional.
    if (offset == L::kNoRecord) return std::nullopt;
    std::optional<RecordView> r = area_.Record(offset, L::font::kSize, "font record");
    if (!r) return std::nullopt;
    namespace F = L::font;
    return FontRecord{area_.Text(r->I32(F::kFace), "face name"), r->U8(F::kPoints), r->U8(F::kCharset),
                      r->U32(F::kColour), r->U32(F::kStyle)};
  }

  std::optional<ColourTriple> Colours(std::int32_t offset) {
    if (offset == L::kNoRecord) return std::nullopt;
    std::optional<RecordView> r = area_.Record(offset, L::colours::kSize, "colour triple");
    if (!r) return std::nullopt;
    namespace K = L::colours;
    return ColourTriple{r->U32(K::kColour), r->U32(K::kSelected), r->U32(K::kSelectedFill)};
  }

  std::optional<UseDescriptor> Use(std::int32_t offset) {
    if (offset == L::kNoRecord) return std::nullopt;
    std::optional<RecordView> r = area_.Record(offset, L::use::kSize, "use descriptor");
    if (!r) return std::nullopt;
    namespace U = L::use;
    return UseDescriptor{r->U8(U::kType), r->U32(U::kVariableSize), r->U32(U::kExtra)};
  }

  // A value that may be absent (offset 0) but may also be present and empty.
  std::optional<std::string> OptionalText(std::int32_t offset, std::string_view what) {
    // Offset 0 is absent (nullopt); any other offset is read as a text, which may be empty.
    if (offset == L::kNoRecord) return std::nullopt;
    return area_.Text(offset, what);
  }

  // A record whose layout is not read: only checked to start inside the area.
  bool OpaqueRecord(std::int32_t offset, std::string_view what) {
    if (offset == L::kNoRecord) return false;
    // The returned view is not used; only the record's presence is reported to the caller.
    area_.Record(offset, 1, what);
    return true;
  }

  // The values of a list of nodes, in order.
  std::vector<std::uint32_t> ListValues(std::int32_t first, std::string_view what) {
    std::vector<std::uint32_t> values;
    ChainGuard guard(area_, what);
    // This uses the same loop and guard pattern as the window chain. Each node gives one value and
    // the offset of the next node.
    for (std::int32_t offset = first; offset != L::kNoRecord && guard.Visit(offset);) {
      std::optional<RecordView> node = area_.Record(offset, L::list_node::kSize, "list node");
      if (!node) break;
      values.push_back(node->U32(L::list_node::kValue));
      offset = node->I32(L::list_node::kNext);
    }
    return values;
  }

  std::vector<std::uint32_t> AlertKeys(std::int32_t first) { return ListValues(first, "alert key list"); }

  std::vector<std::string> DropNames(std::int32_t first) {
    std::vector<std::string> names;
    // Each list value is itself the record offset of a text, so it is reinterpreted as a signed
    // offset and read as a drop name.
    for (std::uint32_t name : ListValues(first, "drop name list")) {
      names.push_back(area_.Text(static_cast<std::int32_t>(name), "drop name"));
    }
    return names;
  }

  DataArea& area_;
};

}  // namespace

std::expected<std::string, FormatError> ReadKey(std::span<const std::byte> resource) {
  // The key is every byte before the first zero byte. A resource with no zero byte is refused with
  // position 0.
  auto end = std::find(resource.begin(), resource.end(), std::byte{0});
  if (end == resource.end()) return std::unexpected(FormatError{"the key has no terminator", 0});
  std::string key(static_cast<std::size_t>(end - resource.begin()), '\0');
  // The bytes are copied one for one into chars, with no code page conversion.
  std::transform(resource.begin(), end, key.begin(), [](std::byte b) { return static_cast<char>(b); });
  return key;
}

std::expected<Definition, FormatError> ReadDefinition(std::span<const std::byte> resource) {
  std::expected<std::string, FormatError> key = ReadKey(resource);
  if (!key) return std::unexpected(key.error());
  // The data area begins just after the key's terminator. For example, a resource starting "AB\0"
  // has a key of size 2, so the area is subspan(3).
  DataArea area(resource.subspan(key->size() + 1));
  Definition definition{std::move(*key), Reader(area).Windows()};
  // If any error was noted, the windows read so far are thrown away and only the area's error is
  // returned.
  if (area.Failed()) return std::unexpected(*area.Error());
  return definition;
}

}  // namespace windef
