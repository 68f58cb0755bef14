# Writes a C++ source whose function returns the bytes of one file: cmake
# -DINPUT=... -DOUTPUT=... -DFUNCTION=... -P embed_record.cmake. Unlike the
# program's resource embedding it needs nothing of the runtime.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.
#include <cstddef>
#include <span>

namespace {
constexpr unsigned char kBytes[] = {
    ${bytes}
};
}  // namespace

std::span<const std::byte> ${FUNCTION}() { return std::as_bytes(std::span(kBytes)); }
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
