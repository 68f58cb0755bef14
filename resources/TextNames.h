// The names the text form gives to flags, fields of several bits and small enumerations.
//
// Shared by the text writer and the text reader so that both speak the same
// words. A bit without a name is written as a number of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "resources/Definition.h"

namespace windef::text {

struct Name {
  std::string_view name;
  std::uint32_t value;
};

// Single bits of window flags A and B; their names do not overlap, so both
// share one "flags" line.
inline constexpr std::array<Name, 1> kWindowFlagsA = {{{"center", WindowFlagsA::Center}}};
inline constexpr std::array<Name, 8> kWindowFlagsB = {{
    {"auto", WindowFlagsB::Auto},
    {"mask", WindowFlagsB::Mask},
    {"toolbox", WindowFlagsB::ToolBox},
    {"max", WindowFlagsB::Max},
    {"system", WindowFlagsB::System},
    {"gray", WindowFlagsB::Gray},
    {"maximize", WindowFlagsB::Maximize},
    {"iconize", WindowFlagsB::Iconize},
}};

// The units field of flags A.
inline constexpr std::array<Name, 4> kUnits = {{
    {"dialog", WindowFlagsA::UnitsDialog},
    {"millimetres", WindowFlagsA::UnitsMillimetres},
    {"thousandths", WindowFlagsA::UnitsThousandthsOfInch},
    {"pixels", WindowFlagsA::UnitsPixels},
}};

// The frame field of flags B.
inline constexpr std::array<Name, 4> kFrames = {{
    {"single", WindowFlagsB::FrameSingle},
    {"resize", WindowFlagsB::FrameResize},
    {"double", WindowFlagsB::FrameDouble},
    {"none", WindowFlagsB::FrameNone},
}};

inline constexpr std::array<Name, 6> kControlFlags = {{
    {"text-left", ControlFlags::CheckBoxTextLeft},
    {"skip", ControlFlags::Skip},
    {"disable", ControlFlags::Disable},
    {"hide", ControlFlags::Hide},
    {"trn", ControlFlags::Trn},
    {"full", ControlFlags::Full},
}};

inline constexpr std::array<Name, 2> kButtonFlags = {{
    {"default", ButtonFlags::Default},
    {"required", ButtonFlags::Req},
}};

inline constexpr std::array<Name, 3> kLayouts = {{
    {"inherit", kLayoutInherit},
    {"left-to-right", kLayoutLeftToRight},
    {"right-to-left", kLayoutRightToLeft},
}};

inline constexpr std::array<Name, 1> kStandardActions = {{{"close", static_cast<std::uint32_t>(kStandardActionClose)}}};

inline constexpr std::array<Name, 4> kFontStyles = {{
    {"fixed-pitch", kStyleFixedPitch},
    {"italic", kStyleItalic},
    {"underline", kStyleUnderline},
    {"strike-out", kStyleStrikeOut},
}};

// Bits of a font style above the weight and the named bits.
inline constexpr std::uint32_t kStyleNamedBits = kStyleWeightMask | kStyleFixedPitch | kStyleItalic |
                                                 kStyleUnderline | kStyleStrikeOut;

// The control kinds that have a record layout, by the word that opens them.
inline constexpr std::array<Name, 3> kControlKinds = {{
    {"string", Kind::String},
    {"button", Kind::Button},
    {"check-box", Kind::CheckBox},
}};

template <std::size_t N>
constexpr const Name* ByName(const std::array<Name, N>& names, std::string_view name) {
  for (const Name& n : names) {
    if (n.name == name) return &n;
  }
  return nullptr;
}

template <std::size_t N>
constexpr const Name* ByValue(const std::array<Name, N>& names, std::uint32_t value) {
  for (const Name& n : names) {
    if (n.value == value) return &n;
  }
  return nullptr;
}

// Bytes of the data area written on one "data" line.
inline constexpr std::size_t kDataBytesPerLine = 32;

}  // namespace windef::text
