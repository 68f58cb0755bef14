// The DPI a window is laid out at when the desktop says nothing, and the largest one accepted.
#pragma once

namespace runtime {

// Dialog units, point sizes and the pictures' stored pixels are all at this DPI at scale 1.
inline constexpr int kDefaultDpi = 96;

// Above the largest a display can ask for (a Wayland output at scale 16 is
// 1536 DPI); a larger Xft.dpi or font request is nonsense and is refused.
inline constexpr int kMaxDpi = 2000;

}  // namespace runtime
