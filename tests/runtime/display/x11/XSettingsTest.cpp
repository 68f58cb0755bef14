// The XSETTINGS format read from hand-made blobs, whole and broken, and the scale an X11 desktop asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/display/x11/X11Scale.h"
#include "runtime/display/x11/XSettings.h"

namespace runtime::x11 {
namespace {

// Lays settings out as a manager does, in either byte order.
class Blob {
 public:
  // The header is a byte-order byte (1 for most significant byte first), three pad bytes, a CARD32
  // serial and a CARD32 setting count, so the count starts at byte 8 and a blob with no settings
  // is 12 bytes.
  explicit Blob(bool big_endian = false, std::uint32_t count = 0) : big_(big_endian) {
    Card8(big_ ? 1 : 0);
    Pad(3);
    Card32(7);  // serial
    count_at_ = bytes_.size();
    Card32(count);
  }
  Blob& Integer(std::string_view name, std::int32_t value) {
    Header(0, name);
    Card32(static_cast<std::uint32_t>(value));
    return Counted();
  }
  Blob& String(std::string_view name, std::string_view value) {
    Header(1, name);
    Card32(static_cast<std::uint32_t>(value.size()));
    Text(value);
    return Counted();
  }
  Blob& Color(std::string_view name) {
    Header(2, name);
    for (int i = 0; i < 4; ++i) Card16(0xFFFF);
    return Counted();
  }
  Blob& Card8(std::uint8_t v) {
    bytes_.push_back(static_cast<std::byte>(v));
    return *this;
  }
  Blob& Card16(std::uint16_t v) {
    // Writes the high byte first when big-endian: 0x1234 becomes 0x12 then 0x34, and the reverse
    // otherwise.
    for (int i = 0; i < 2; ++i) Card8(static_cast<std::uint8_t>(v >> (8 * (big_ ? 1 - i : i))));
    return *this;
  }
  Blob& Card32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Card8(static_cast<std::uint8_t>(v >> (8 * (big_ ? 3 - i : i))));
    return *this;
  }
  Blob& Count(std::uint32_t count) {
    // Lays out a fresh header of the same byte order and copies its bytes from count_at_ on, which
    // are just the four count bytes; settings already written stay as they are, so the count can
    // be made to disagree with them.
    Blob header(big_, count);
    std::copy(header.bytes_.begin() + static_cast<std::ptrdiff_t>(count_at_), header.bytes_.end(),
              bytes_.begin() + static_cast<std::ptrdiff_t>(count_at_));
    return *this;
  }
  Blob& CutTo(std::size_t size) {
    bytes_.resize(size);
    return *this;
  }
  std::vector<std::byte> Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  void Pad(std::size_t n) { bytes_.insert(bytes_.end(), n, std::byte{0}); }
  void Text(std::string_view text) {
    for (char c : text) Card8(static_cast<std::uint8_t>(c));
    // Pads to a multiple of four: a 4-byte name gets no pad, a 7-byte one gets 1.
    Pad((4 - text.size() % 4) % 4);
  }
  // Each setting starts with a type byte (0 integer, 1 string, 2 colour, as the callers pass), a
  // pad byte, the CARD16 name length, the padded name and a CARD32 serial; the value follows.
  void Header(std::uint8_t type, std::string_view name) {
    Card8(type);
    Pad(1);
    Card16(static_cast<std::uint16_t>(name.size()));
    Text(name);
    Card32(3);  // last change serial
  }
  // Each added setting bumps count_ and rewrites the header's count to it, so a chained blob
  // always counts what it holds.
  Blob& Counted() { return Count(++count_); }

  bool big_;
  std::size_t count_at_ = 0;
  std::uint32_t count_ = 0;
  std::vector<std::byte> bytes_;
};

TEST(XSettingsTest, ReadsTheScaleAndDpiAndPassesOverTheRest) {
  // Expected settings hold the scaling factor then the DPI, each optional; other names, or names
  // that differ in case or by a letter, leave them unset, and of a repeated name the later value
  // is kept.
  const struct {
    const char* what;
    Blob blob;
    DesktopSettings expected;
  } cases[] = {
      {"none", Blob(), {}},
      {"GNOME at 200%",
       Blob().String("Net/ThemeName", "Adwaita").Integer("Gdk/WindowScalingFactor", 2).Integer("Xft/DPI", 196608)
           .Color("Gtk/Colour"),
       {2, 196608}},
      {"most significant byte first", Blob(true).Integer("Xft/DPI", 98304).Integer("Gdk/WindowScalingFactor", 1),
       {1, 98304}},
      {"a name of a length that is a multiple of four, an empty string",
       Blob().String("Abcd", "").Integer("Xft/DPI", 1024 * 120), {std::nullopt, 1024 * 120}},
      {"the last of two counts", Blob().Integer("Gdk/WindowScalingFactor", 3).Integer("Gdk/WindowScalingFactor", 2),
       {2, std::nullopt}},
      {"names compare exactly", Blob().Integer("gdk/windowscalingfactor", 2).Integer("Xft/DPIX", 5), {}},
      {"negative values are read as they are (the chooser refuses them)",
       Blob().Integer("Gdk/WindowScalingFactor", -2), {-2, std::nullopt}},
  };
  for (const auto& each : cases) {
    auto parsed = ParseXSettings(each.blob.Bytes());
    ASSERT_TRUE(parsed) << each.what << ": " << parsed.error();
    EXPECT_EQ(*parsed, each.expected) << each.what;
  }
}

TEST(XSettingsTest, RefusesBrokenSettingsSayingWhy) {
  // One setting of each type, so the cuts below land inside a header, a name, a string, an integer
  // and a colour.
  const Blob whole = Blob().String("Net/ThemeName", "Adwaita").Integer("Xft/DPI", 196608).Color("Gtk/Colour");
  const struct {
    const char* what;
    std::vector<std::byte> bytes;
    const char* says;
  } cases[] = {
      {"nothing", {}, "no byte order"},
      {"an unknown byte order", [] {
         auto b = Blob().Bytes();
         // Only 0 and 1 are byte orders; the error must name the byte found.
         b[0] = std::byte{2};
         return b;
       }(), "byte order 2"},
      {"a header cut short", Blob().CutTo(10).Bytes(), "header"},
      {"more settings than bytes", Blob().Count(1000000).Bytes(), "cannot fit"},
      {"a count that would wrap", Blob().Integer("Xft/DPI", 1).Count(0xFFFFFFFF).Bytes(), "cannot fit"},
      {"a name longer than the data", Blob().Integer("Xft/DPI", 1).Card8(0).Card8(0).Card16(0xFFFF).Card32(0).Card32(0)
                                          .Count(2).Bytes(), "name"},
      {"a string longer than the data", [] {
         Blob b;
         // A string setting named 'a', padded to four bytes, with serial 0 and a value length of
         // 0x7FFFFFFF but only four bytes after it.
         b.Card8(1).Card8(0).Card16(1).Card8('a').Card8(0).Card8(0).Card8(0).Card32(0).Card32(0x7FFFFFFF).Card32(0);
         return b.Count(1).Bytes();
       }(), "string"},
      {"an unknown type", [] {
         Blob b;
         // A setting of type 3 with an empty name, serial 0 and four bytes of value.
         b.Card8(3).Card8(0).Card16(0).Card32(0).Card32(0);
         return b.Count(1).Bytes();
       }(), "type 3"},
      {"the scale given as a string", Blob().String("Gdk/WindowScalingFactor", "2").Bytes(), "not an integer"},
      {"the DPI given as a colour", Blob().Color("Xft/DPI").Bytes(), "not an integer"},
      {"too large", std::vector<std::byte>(kMaxXSettingsBytes + 1), "more than"},
  };
  for (const auto& each : cases) {
    auto parsed = ParseXSettings(each.bytes);
    ASSERT_FALSE(parsed) << each.what;
    EXPECT_NE(parsed.error().find(each.says), std::string::npos) << each.what << ": " << parsed.error();
  }
  // Every cut of a whole blob is refused: the header's count says what must follow.
  for (std::size_t size = 0; size < whole.Size(); ++size) {
    // whole is const and CutTo changes its blob, so each prefix is cut from a copy.
    auto parsed = ParseXSettings(Blob(whole).CutTo(size).Bytes());
    EXPECT_FALSE(parsed) << "cut to " << size;
  }
}

TEST(X11ScaleTest, TheOverridesWinTheDesktopsSettingsAndBadValuesAreRefused) {
  // The manager's DPI is in 1024ths: 192 * 1024 is 192 dots per inch, and at factor 2 the chosen
  // font DPI is 192 / 2 = 96.
  const DesktopSettings gnome_200{2, 192 * 1024};
  const DesktopSettings gnome_100{1, 96 * 1024};
  const struct {
    const char* what;
    ScaleSources sources;
    int dpi;
    DeviceScale scale;
    // refusals counts the inputs set aside; after a refusal the next source decides, as
    // QUINDLE_SCALE 0 falls to GDK_SCALE 2 and QUINDLE_SCALE 2x to the desktop's factor 2.
    std::size_t refusals;
  } cases[] = {
      {"nothing", {}, 96, DeviceScale::Whole(1), 0},
      {"Xft.dpi alone is the font resolution", {.xft_dpi_resource = 192}, 192, DeviceScale::Whole(1), 0},
      {"GNOME at 200%: font DPI 96 at scale 2", {.xsettings = gnome_200, .xft_dpi_resource = 192}, 96,
       DeviceScale::Whole(2), 0},
      {"the manager's Xft/DPI wins the resource", {.xsettings = gnome_100, .xft_dpi_resource = 120}, 96,
       DeviceScale::Whole(1), 0},
      {"a manager without Xft/DPI leaves the resource", {.xsettings = DesktopSettings{2, {}}, .xft_dpi_resource = 120},
       120, DeviceScale::Whole(2), 0},
      {"Xft/DPI 144 at factor 1 with larger text", {.xsettings = DesktopSettings{1, 144 * 1024}}, 144,
       DeviceScale::Whole(1), 0},
      {"GDK_SCALE overrides the desktop's factor, not its DPI",
       {.gdk_scale = "1", .xsettings = gnome_200}, 96, DeviceScale::Whole(1), 0},
      {"QUINDLE_SCALE wins over GDK_SCALE", {.quindle_scale = "1.5", .gdk_scale = "2"}, 96, DeviceScale{180}, 0},
      {"QUINDLE_SCALE=2", {.quindle_scale = "2"}, 96, DeviceScale::Whole(2), 0},
      {"QUINDLE_SCALE 0 is refused, GDK_SCALE decides", {.quindle_scale = "0", .gdk_scale = "2"}, 96,
       DeviceScale::Whole(2), 1},
      {"QUINDLE_SCALE nan", {.quindle_scale = "nan"}, 96, DeviceScale::Whole(1), 1},
      {"QUINDLE_SCALE -2", {.quindle_scale = "-2"}, 96, DeviceScale::Whole(1), 1},
      {"QUINDLE_SCALE 1000", {.quindle_scale = "1000"}, 96, DeviceScale::Whole(1), 1},
      {"QUINDLE_SCALE 2x", {.quindle_scale = "2x", .xsettings = gnome_200}, 96, DeviceScale::Whole(2), 1},
      {"GDK_SCALE must be whole", {.gdk_scale = "1.5"}, 96, DeviceScale::Whole(1), 1},
      {"GDK_SCALE 0", {.gdk_scale = "0", .xsettings = gnome_200}, 96, DeviceScale::Whole(2), 1},
      {"a factor of 0 from the desktop", {.xsettings = DesktopSettings{0, 96 * 1024}}, 96, DeviceScale::Whole(1), 1},
      {"a factor of 1000 from the desktop", {.xsettings = DesktopSettings{1000, 96 * 1024}}, 96, DeviceScale::Whole(1),
       1},
      {"a negative Xft/DPI", {.xsettings = DesktopSettings{1, -5}, .xft_dpi_resource = 110}, 110,
       DeviceScale::Whole(1), 1},
      {"a scale that takes the text past the largest DPI", {.quindle_scale = "8", .xft_dpi_resource = 300}, 300,
       DeviceScale::Whole(1), 1},
  };
  for (const auto& each : cases) {
    const ChosenScale chosen = ChooseScale(each.sources);
    EXPECT_EQ(chosen.dpi, each.dpi) << each.what;
    // Scales are compared by per120, the scale in 120ths: 1.5 is 180.
    EXPECT_EQ(chosen.scale.per120, each.scale.per120) << each.what;
    EXPECT_EQ(chosen.refusals.size(), each.refusals) << each.what;
  }
}

}  // namespace
}  // namespace runtime::x11
