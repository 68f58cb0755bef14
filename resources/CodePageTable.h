// The upper half of Windows-1252, the code page of record texts: the one table the format and the runtime read.
#pragma once

#include <array>

namespace windef {

inline constexpr unsigned char kCodePageTableStart = 0x80;
inline constexpr unsigned char kCodePageTableEnd = 0x9F;

// The code points of bytes 0x80-0x9F; every other byte is the Latin-1 code
// point of the same value. The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 control of the same value.
inline constexpr std::array<char32_t, kCodePageTableEnd - kCodePageTableStart + 1> kCodePageTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace windef
