// The program's icon: a PNG resource of the executable under a fixed name.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/module/ModuleList.h"
#include "runtime/paint/Bitmap.h"
#include "runtime/picture/Pictures.h"

namespace runtime {

// A program that wants an icon on its windows (the task bar, the window
// switcher) embeds a PNG as this resource, type IMAGE, in its executable.
inline constexpr std::string_view kProgramIconName = "PROGRAM-ICON_PNG";
// Icons beyond this side are not handed to the display: a window manager
// shows a few dozen pixels, and the property would grow past what servers take.
inline constexpr int kMaxProgramIconSide = 256;

// The icon decoded from the executable (the first of `modules`), or nothing
// when it has no such resource or the resource is no PNG of at most
// kMaxProgramIconSide pixels a side. Other modules are not searched: the icon
// belongs to the program, not to a library it loads. Decoded through
// `pictures` (the picture cache, or the PNG module).
std::optional<Bitmap> LoadProgramIcon(Pictures& pictures, const ModuleList& modules);
// The same through the PNG module alone, without a picture cache.
std::optional<Bitmap> LoadProgramIcon(const ModuleList& modules);

}  // namespace runtime
