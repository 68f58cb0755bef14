// The XSETTINGS format, read with a bounds check before every field.
#include "runtime/display/x11/XSettings.h"

#include <string_view>

namespace runtime::x11 {
namespace {

// The two names whose integers are kept; every other setting is read only as far as its length, so
// the parse can step over it.
constexpr std::string_view kWindowScalingFactor = "Gdk/WindowScalingFactor";
constexpr std::string_view kXftDpi = "Xft/DPI";

// The type byte as the format numbers it; any other value stops the parse, since the size of an
// unknown value cannot be known.
enum SettingType : std::uint8_t { kInteger = 0, kString = 1, kColor = 2 };
// A colour's value is four 16-bit channels.
constexpr std::size_t kColorBytes = 8;

// A cursor over the property's bytes: each read first checks what is left, and a read that does
// not fit returns nothing and leaves the offset where it was.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  void SetBigEndian(bool big) { big_ = big; }
  std::size_t Offset() const { return offset_; }
  std::size_t Left() const { return bytes_.size() - offset_; }

  std::optional<std::uint8_t> Card8() {
    if (Left() < 1) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[offset_++]);
  }
  std::optional<std::uint16_t> Card16() {
    if (Left() < 2) return std::nullopt;
    const auto a = static_cast<std::uint16_t>(bytes_[offset_]), b = static_cast<std::uint16_t>(bytes_[offset_ + 1]);
    offset_ += 2;
    // With big_ the first byte is the high one: bytes 01 02 give 0x0102 big-endian and 0x0201
    // little-endian.
    return static_cast<std::uint16_t>(big_ ? (a << 8) | b : (b << 8) | a);
  }
  std::optional<std::uint32_t> Card32() {
    if (Left() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      // Bytes are folded in from the most significant down, so little-endian starts at byte 3: 01
      // 02 03 04 gives 0x04030201.
      const auto byte = static_cast<std::uint32_t>(bytes_[offset_ + static_cast<std::size_t>(big_ ? i : 3 - i)]);
      value = (value << 8) | byte;
    }
    offset_ += 4;
    return value;
  }
  // `length` bytes, then the padding to the next multiple of four.
  std::optional<std::string_view> Padded(std::size_t length) {
    // For example, length 5 takes 5 + 3 = 8 bytes and length 8 takes 8; the view holds only the
    // bare length, but the offset moves past the padding too.
    const std::size_t padded = length + (4 - length % 4) % 4;
    if (length > Left() || padded > Left()) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += padded;
    return text;
  }
  bool Skip(std::size_t count) {
    if (count > Left()) return false;
    offset_ += count;
    return true;
  }

 private:
  std::span<const std::byte> bytes_;
  std::size_t offset_ = 0;
  bool big_ = false;
};

// The offset is where the reader stood when the read failed, after whatever the failing setting
// had already consumed.
std::string At(const Reader& reader, std::string_view what) {
  return std::string(what) + " at byte " + std::to_string(reader.Offset());
}

}  // namespace

std::expected<DesktopSettings, std::string> ParseXSettings(std::span<const std::byte> bytes) {
  // The size is checked before anything is read.
  if (bytes.size() > kMaxXSettingsBytes) {
    return std::unexpected("the settings take " + std::to_string(bytes.size()) + " bytes, more than " +
                           std::to_string(kMaxXSettingsBytes));
  }
  Reader reader(bytes);
  const auto order = reader.Card8();
  if (!order) return std::unexpected(std::string("no byte order"));
  // Only 0 (least significant first) and 1 (most significant first) are byte orders.
  if (*order > 1) return std::unexpected("an unknown byte order " + std::to_string(*order));
  reader.SetBigEndian(*order == 1);
  // Skips the three unused bytes, then reads the header's serial, which is not kept.
  if (!reader.Skip(3) || !reader.Card32()) return std::unexpected(At(reader, "the header is cut short"));
  const auto count = reader.Card32();
  if (!count) return std::unexpected(At(reader, "the header is cut short"));
  // The smallest setting takes 12 bytes: a header, an empty name, a serial and a value or a length.
  if (*count > reader.Left() / 12) {
    return std::unexpected(std::to_string(*count) + " settings cannot fit in " + std::to_string(reader.Left()) +
                           " bytes");
  }
  DesktopSettings settings;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto type = reader.Card8();
    // The type byte is followed by one unused byte.
    if (!type || !reader.Skip(1)) return std::unexpected(At(reader, "a setting is cut short"));
    const auto name_length = reader.Card16();
    if (!name_length) return std::unexpected(At(reader, "a setting is cut short"));
    const auto name = reader.Padded(*name_length);
    if (!name) return std::unexpected(At(reader, "a name runs past the end"));
    if (!reader.Card32()) return std::unexpected(At(reader, "a setting's serial is cut short"));
    // Decided before the value is read, so a string or colour under a kept name is refused only
    // after its bytes were checked to fit.
    const bool followed = *name == kWindowScalingFactor || *name == kXftDpi;
    switch (*type) {
      case kInteger: {
        const auto value = reader.Card32();
        if (!value) return std::unexpected(At(reader, "an integer is cut short"));
        // The four bytes are taken as two's complement: 0xFFFFFFFF becomes -1.
        const auto signed_value = static_cast<std::int32_t>(*value);
        // A later setting of the same name overwrites an earlier one.
        if (*name == kWindowScalingFactor) settings.window_scaling_factor = signed_value;
        if (*name == kXftDpi) settings.xft_dpi_1024 = signed_value;
        break;
      }
      case kString: {
        const auto length = reader.Card32();
        // The string's text is dropped; Padded still checks that it and its padding fit.
        if (!length || !reader.Padded(*length)) return std::unexpected(At(reader, "a string runs past the end"));
        if (followed) return std::unexpected(std::string(*name) + " is a string, not an integer");
        break;
      }
      case kColor:
        if (!reader.Skip(kColorBytes)) return std::unexpected(At(reader, "a colour is cut short"));
        if (followed) return std::unexpected(std::string(*name) + " is a colour, not an integer");
        break;
      default:
        return std::unexpected(At(reader, "an unknown setting type " + std::to_string(*type)));
    }
  }
  // A kept name that never appeared leaves its optional empty.
  return settings;
}

}  // namespace runtime::x11
