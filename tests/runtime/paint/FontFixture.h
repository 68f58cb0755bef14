// Fonts for tests: a private fontconfig setup over a folder of chosen font files, and a font that cannot be measured.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace font_testing {

// Installed by fonts-dejavu-core (scripts/install-deps.sh).
inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// What a broken copy of a font lacks.
enum class Broken {
  NoHeight,  // every ascent and descent in hhea and OS/2 is 0
  NoWidth,   // every advance in hmtx is 0, and no hdmx to hint them back
};

inline std::vector<char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of a TrueType font with its metrics zeroed: FreeType still opens it
// (it checks no checksums), but its letters or lines measure 0.
inline void WriteBrokenFont(const std::filesystem::path& source, const std::filesystem::path& target, Broken broken) {
  std::vector<char> bytes = ReadFile(source);
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(bytes.at(at)) << 8 | static_cast<std::uint8_t>(bytes.at(at + 1)));
  };
  const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  const auto zero16 = [&](std::size_t at) { bytes.at(at) = 0, bytes.at(at + 1) = 0; };
  std::size_t hhea = 0, os2 = 0, hmtx = 0;
  const unsigned tables = u16(4);
  for (unsigned i = 0; i < tables; ++i) {
    const std::size_t entry = 12 + 16 * static_cast<std::size_t>(i);
    const std::string tag(&bytes.at(entry), 4);
    const std::size_t offset = u32(entry + 8);
    if (tag == "hhea") hhea = offset;
    if (tag == "OS/2") os2 = offset;
    if (tag == "hmtx") hmtx = offset;
    if (tag == "hdmx" && broken == Broken::NoWidth) bytes.at(entry) = 'x';  // an unknown table, ignored
  }
  if (hhea == 0 || os2 == 0 || hmtx == 0) throw std::runtime_error(source.string() + " lacks hhea, OS/2 or hmtx");
  if (broken == Broken::NoHeight) {
    for (std::size_t field : {hhea + 4, hhea + 6, os2 + 68, os2 + 70, os2 + 74, os2 + 76}) zero16(field);
  } else {
    const unsigned metrics = u16(hhea + 34);
    for (unsigned i = 0; i < metrics; ++i) zero16(hmtx + 4 * static_cast<std::size_t>(i));
  }
  std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets an environment variable for a scope and puts back what it was.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quindle-fonts-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Fontconfig set up (through FONTCONFIG_FILE, read when fontconfig starts)
// to know only the fonts of one folder, with its own cache folder; and the
// font cache in a folder of its own. (The configuration file's folder is
// stamped, so it is kept apart from the folders the tests change.)
class PrivateFontSetup {
 public:
  PrivateFontSetup()
      : fonts_(folder_.Path() / "fonts"),
        config_(folder_.Path() / "etc" / "fonts.conf"),
        environment_("FONTCONFIG_FILE", config_.string()),
        cache_home_("XDG_CACHE_HOME", (folder_.Path() / "cache").string()) {
    std::filesystem::create_directories(fonts_);
    std::filesystem::create_directories(config_.parent_path());
    std::ofstream(config_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           << "<fontconfig><dir>" << fonts_.string() << "</dir><cachedir>"
                           << (folder_.Path() / "fc-cache").string() << "</cachedir></fontconfig>\n";
  }
  const std::filesystem::path& Fonts() const { return fonts_; }
  const std::filesystem::path& ConfigFile() const { return config_; }
  std::filesystem::path CacheFile() const { return folder_.Path() / "cache" / "quindle" / "fonts"; }
  void Add(const std::filesystem::path& font) { std::filesystem::copy_file(font, fonts_ / font.filename()); }
  void AddBroken(const std::filesystem::path& font, Broken broken) {
    WriteBrokenFont(font, fonts_ / font.filename(), broken);
  }

 private:
  TemporaryFolder folder_;
  std::filesystem::path fonts_;
  std::filesystem::path config_;
  ScopedEnvironment environment_;
  ScopedEnvironment cache_home_;
};

}  // namespace font_testing
