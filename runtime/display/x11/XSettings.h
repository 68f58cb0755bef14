// Reading the XSETTINGS manager's settings: the binary format of its _XSETTINGS_SETTINGS property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace runtime::x11 {

// The settings of the manager's that the display follows.
struct DesktopSettings {
  std::optional<std::int32_t> window_scaling_factor;  // Gdk/WindowScalingFactor
  std::optional<std::int32_t> xft_dpi_1024;           // Xft/DPI, in 1024ths of a DPI
  friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// A property longer than this is not read: a desktop's settings take a few kilobytes.
inline constexpr std::size_t kMaxXSettingsBytes = 1 << 20;

// The property's bytes as the XSETTINGS format lays them out: a byte order
// (0 least significant byte first, 1 most significant first) and three
// unused bytes, a serial, the number of settings; then each setting: its
// type (0 integer, 1 string, 2 colour), an unused byte, the length of its
// name, the name padded to four bytes, the serial of its last change, and
// its value (an integer: four bytes; a string: its length and its bytes
// padded to four; a colour: four 16-bit channels). Every length and count is
// checked against what is left of the bytes: data that is cut short, names
// or strings longer than the data, an unknown type or byte order, more
// bytes than kMaxXSettingsBytes, or a count the data cannot hold are an
// error saying where. Settings other than the two above are passed over;
// an integer setting of one of those names that is given as a string or
// colour is an error. The last of two settings of the same name counts.
std::expected<DesktopSettings, std::string> ParseXSettings(std::span<const std::byte> bytes);

}  // namespace runtime::x11
