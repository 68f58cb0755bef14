// The kinds of variable that a reference can designate (the type descriptor's kinds).
#pragma once

namespace runtime {

inline constexpr int kKindUnsigned8 = 1;  // an unsigned byte
inline constexpr int kKindSigned32 = 6;   // a signed 32-bit number

}  // namespace runtime
