// Writing a bitmap to a PNG file, for the tools that draw the program's pictures.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "runtime/paint/Bitmap.h"

namespace tools {

// Writes `bitmap` to `path` as 8-bit RGBA with straight alpha. The file holds
// no ancillary chunk but the sRGB mark that libpng's simplified writer adds,
// so the same pixels always give the same bytes. The error says what failed.
std::expected<void, std::string> WritePngFile(const std::filesystem::path& path, const runtime::Bitmap& bitmap);

}  // namespace tools
