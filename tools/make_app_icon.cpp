// Writes the program's icon into an icon theme folder:
// make_app_icon ICON-NAME THEME-DIRECTORY SIZE...
//
// THEME-DIRECTORY/scalable/apps/ICON-NAME.svg gets the SVG, and
// THEME-DIRECTORY/<SIZE>x<SIZE>/apps/ICON-NAME.png a bitmap for each size.
#include <charconv>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/AppIcon.h"
#include "tools/PngFile.h"

namespace {

// A size given in full as a decimal number within the sizes the icon is drawn at.
std::optional<int> ParseSize(std::string_view text) {
  int size = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (size < tools::kMinIconSize || size > tools::kMaxIconSize) return std::nullopt;
  return size;
}

// An icon name is one file name stem: never a path, so that nothing is
// written outside the theme folder.
bool IsIconName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::expected<void, std::string> MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(folder.string() + ": " + error.message());
  return {};
}

std::expected<void, std::string> WriteTextFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file.flush()) return std::unexpected(path.string() + ": cannot write");
  return {};
}

std::expected<void, std::string> WriteIcons(const std::string& name, const std::filesystem::path& theme,
                                            const std::vector<int>& sizes) {
  const std::filesystem::path scalable = theme / "scalable" / "apps";
  if (auto made = MakeFolder(scalable); !made) return made;
  if (auto written = WriteTextFile(scalable / (name + ".svg"), tools::AppIconSvg()); !written) return written;
  for (int size : sizes) {
    const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = theme / dimensions / "apps";
    if (auto made = MakeFolder(folder); !made) return made;
    if (auto written = tools::WritePngFile(folder / (name + ".png"), tools::DrawAppIcon(size)); !written) {
      return written;
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || !IsIconName(argv[1])) {
    std::fprintf(stderr, "usage: %s ICON-NAME THEME-DIRECTORY SIZE...\n", argv[0]);
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    std::optional<int> size = ParseSize(argv[i]);
    if (!size) {
      std::fprintf(stderr, "make_app_icon: size '%s' is not a whole number from %d to %d\n", argv[i],
                   tools::kMinIconSize, tools::kMaxIconSize);
      return 2;
    }
    sizes.push_back(*size);
  }
  if (auto written = WriteIcons(argv[1], argv[2], sizes); !written) {
    std::fprintf(stderr, "make_app_icon: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
