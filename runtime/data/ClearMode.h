// How clearing by descriptor clears.
#pragma once

namespace runtime {

// The one clearing mode: every described field becomes zero bytes, which is 0
// for a number (kind 6) and a null handle for a reference or queue slot
// (kinds 15 and 31). What a cleared slot held is not released: it may belong
// to a stored record. Bytes that no field describes are left alone, so a
// class identity word ahead of the described fields survives.
inline constexpr int kClearToZero = 0;

}  // namespace runtime
