// The handle by which a program names a declared window.
#pragma once

#include <cstdint>

namespace runtime {

using WindowHandle = std::uint32_t;  // 0 names no window

}  // namespace runtime
