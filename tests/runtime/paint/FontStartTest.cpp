// Starts of the program under other locales, and with its font cache in every state a user may leave it in.
//
// Each start runs the screenshot tool (the program on the headless display)
// as a process of its own, since fontconfig reads the locale once per
// process, and compares the window it drew with the one drawn under the C
// locale with no cache.
#include <png.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/runtime/paint/FontFixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using font_testing::ReadFile;
using font_testing::TemporaryFolder;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
const fs::path kDroid = "/usr/share/fonts/truetype/droid";  // fonts-droid-fallback: no Latin letters
const fs::path kNotoCjk = "/usr/share/fonts/opentype/noto";  // fonts-noto-cjk
constexpr auto kStartBound = std::chrono::seconds(60);

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const Picture&, const Picture&) = default;
};

std::optional<Picture> ReadPng(const fs::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// How a start went: the window it drew, or what went wrong.
struct Start {
  std::optional<Picture> picture;
  std::string failure;
};

// Fontconfig over DejaVu and the chosen other fonts (with fontconfig's own
// rules), a home and a font cache folder; starts of the program in it.
class Machine {
 public:
  explicit Machine(std::vector<fs::path> font_folders) : cache_home_(folder_.Path() / "cache") {
    fs::create_directories(cache_home_);
    std::ofstream config(folder_.Path() / "fonts.conf");
    config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>";
    for (const fs::path& fonts : font_folders) config << "<dir>" << fonts.string() << "</dir>";
    // Fontconfig's caches of the system's folders are valid for the same folders here.
    config << "<cachedir>" << (folder_.Path() / "fc-cache").string() << "</cachedir>"
           << "<cachedir>/var/cache/fontconfig</cachedir>"
           << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include></fontconfig>\n";
  }
  const fs::path& CacheHome() const { return cache_home_; }
  fs::path CacheFile() const { return cache_home_ / "quindle" / "fonts"; }

  // The program started under `locale` (LANG; LC_ALL and the rest unset),
  // with at most `descriptors` files open when given.
  Start Run(const std::string& locale, std::optional<rlim_t> descriptors = std::nullopt) const {
    // Beside the home folder, not in it: the cache stamps the home folder.
    const fs::path output = folder_.Path() / "out" / "window.png";
    fs::create_directories(output.parent_path());
    fs::remove(output);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view text = *variable;
      const std::string_view name = text.substr(0, text.find('='));
      if (name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") || name.starts_with("FC_") ||
          name.starts_with("FONTCONFIG_") || name == "XDG_CACHE_HOME" || name == "HOME") {
        continue;
      }
      environment.emplace_back(text);
    }
    environment.push_back("LANG=" + locale);
    environment.push_back("HOME=" + folder_.Path().string());
    environment.push_back("XDG_CACHE_HOME=" + cache_home_.string());
    environment.push_back("FONTCONFIG_FILE=" + (folder_.Path() / "fonts.conf").string());
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = QUINDLE_SCREENSHOT_TOOL;
    std::string path = output.string();
    char* argv[] = {program.data(), path.data(), nullptr};

    const pid_t child = fork();
    if (child == 0) {
      if (descriptors) {
        const rlimit limit{*descriptors, *descriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
    if (child < 0) return {std::nullopt, "cannot fork"};
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return {std::nullopt, "the program hung under " + locale};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return {std::nullopt, "the program failed under " + locale + ", status " + std::to_string(status)};
    }
    auto picture = ReadPng(output);
    if (!picture) return {std::nullopt, "no picture under " + locale};
    return {std::move(picture), ""};
  }

 private:
  TemporaryFolder folder_;
  fs::path cache_home_;
};

// The window drawn under the C locale, with no cache, in a machine with these fonts.
Picture Reference(const std::vector<fs::path>& fonts) {
  Machine machine(fonts);
  Start start = machine.Run("C");
  if (!start.picture) throw std::runtime_error(start.failure);
  return *start.picture;
}

// Checks that a start drew `expected`, with the failure or the sizes when not.
void ExpectWindow(const Start& start, const Picture& expected, const std::string& what) {
  ASSERT_TRUE(start.picture) << what << ": " << start.failure;
  EXPECT_EQ(start.picture->width, expected.width) << what;
  EXPECT_EQ(start.picture->height, expected.height) << what;
  EXPECT_TRUE(*start.picture == expected) << what << ": the window differs from the C locale's";
}

class FontStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& fonts : {kDejaVu, kDroid, kNotoCjk}) {
      if (!fs::is_directory(fonts)) GTEST_SKIP() << fonts << " is missing: run scripts/install-deps.sh --test";
    }
  }
  const std::vector<fs::path> kBoth = {kDejaVu, kDroid, kNotoCjk};
};

TEST_F(FontStartTest, EveryLocaleShowsTheWindowOfTheCLocale) {
  const char* locales[] = {"C",           "en_US.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8",
                           "zh_TW.UTF-8", "ko_KR.UTF-8", "ar_EG.UTF-8", "tr_TR.UTF-8"};
  const std::map<std::string, std::vector<fs::path>> installs = {
      {"fonts-droid-fallback", {kDejaVu, kDroid}}, {"fonts-noto-cjk", {kDejaVu, kNotoCjk}}, {"both", kBoth}};
  for (const auto& [installed, fonts] : installs) {
    const Picture expected = Reference(fonts);
    for (const char* locale : locales) {
      Machine machine(fonts);
      const std::string what = std::string(locale) + " with " + installed;
      ExpectWindow(machine.Run(locale), expected, what + ", first start");
      ExpectWindow(machine.Run(locale), expected, what + ", from the cache");
    }
  }
}

TEST_F(FontStartTest, ACacheWrittenUnderOneLocaleGivesTheRightFontUnderAnother) {
  const Picture expected = Reference(kBoth);
  Machine machine(kBoth);
  for (const char* locale : {"ja_JP.UTF-8", "C", "zh_TW.UTF-8", "ko_KR.UTF-8", "C", "ja_JP.UTF-8"}) {
    ExpectWindow(machine.Run(locale), expected, locale);
  }
}

TEST_F(FontStartTest, AStartOutOfFileDescriptorsDoesNotDecideTheNextOnes) {
  const Picture expected = Reference(kBoth);
  Machine machine(kBoth);
  // What this start draws, if anything, is its own affair; the next ones are not.
  machine.Run("C", 5);
  ExpectWindow(machine.Run("C"), expected, "the start after");
  ExpectWindow(machine.Run("C"), expected, "the second start after");
}

TEST_F(FontStartTest, SomethingOtherThanAFileInTheCachesPlaceIsNeitherReadNorReplaced) {
  const Picture expected = Reference(kBoth);
  struct Case {
    const char* name;
    bool (*make)(const fs::path&);
    bool (*is)(const fs::file_status&);
  };
  const Case cases[] = {
      {"a named pipe", [](const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; },
       [](const fs::file_status& status) { return fs::is_fifo(status); }},
      {"a device", [](const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
       [](const fs::file_status& status) { return fs::is_character_file(status); }},
      {"a socket",
       [](const fs::path& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (fd < 0 || path.string().size() >= sizeof address.sun_path) return false;
         std::strcpy(address.sun_path, path.c_str());
         const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       },
       [](const fs::file_status& status) { return fs::is_socket(status); }},
      {"a link to a file", [](const fs::path& path) { return symlink("/etc/hostname", path.c_str()) == 0; },
       [](const fs::file_status& status) { return fs::is_symlink(status); }},
      {"a folder", [](const fs::path& path) { return fs::create_directory(path); },
       [](const fs::file_status& status) { return fs::is_directory(status); }},
  };
  for (const Case& c : cases) {
    Machine machine(kBoth);
    fs::create_directories(machine.CacheFile().parent_path());
    if (!c.make(machine.CacheFile())) {
      // Making a device node takes CAP_MKNOD, which a container may lack.
      ADD_FAILURE() << "cannot make " << c.name << ": " << std::strerror(errno);
      continue;
    }
    for (int run = 0; run < 2; ++run) ExpectWindow(machine.Run("C"), expected, c.name);
    EXPECT_TRUE(c.is(fs::symlink_status(machine.CacheFile()))) << c.name << " was replaced";
    // The picture cache lives in the same folder; nothing else of the fonts' may.
    EXPECT_EQ(std::count_if(fs::directory_iterator(machine.CacheFile().parent_path()), fs::directory_iterator(),
                            [](const fs::directory_entry& entry) { return entry.path().filename() != "pictures"; }),
              1)
        << c.name << ": something was written beside it";
  }
}

TEST_F(FontStartTest, AChangedByteIsNoticedAndTheCacheRewritten) {
  const Picture expected = Reference(kBoth);
  Machine machine(kBoth);
  ExpectWindow(machine.Run("C"), expected, "the first start");
  const std::vector<char> written = ReadFile(machine.CacheFile());
  const std::string text(written.begin(), written.end());
  // One digit in a glyph's coverage, in the advances, in a stamp, in the
  // checksum: each leaves the file well formed.
  const std::size_t glyph = text.find("\nG\t");
  const std::size_t metrics = text.find("\nM\t");
  const std::size_t stamp = text.find("\nS\t1\t");
  ASSERT_TRUE(glyph != std::string::npos && metrics != std::string::npos && stamp != std::string::npos);
  const std::size_t places[] = {text.find('\n', glyph + 1) - 1, metrics + 40, stamp + 6, text.size() - 2};
  for (std::size_t place : places) {
    SCOPED_TRACE("byte " + std::to_string(place));
    std::string damaged = text;
    damaged[place] = damaged[place] == '1' ? '2' : '1';
    std::ofstream(machine.CacheFile(), std::ios::binary | std::ios::trunc) << damaged;
    ExpectWindow(machine.Run("C"), expected, "the damaged cache");
    const std::vector<char> rewritten = ReadFile(machine.CacheFile());
    EXPECT_EQ(std::string(rewritten.begin(), rewritten.end()), text);
  }
}

TEST_F(FontStartTest, StaleTemporaryFilesAreRemovedAtTheNextWrite) {
  Machine machine(kBoth);
  const fs::path folder = machine.CacheFile().parent_path();
  fs::create_directories(folder);
  const auto make = [&](const std::string& name, std::chrono::seconds age) {
    std::ofstream(folder / name) << "left behind";
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
  };
  using std::chrono::seconds;
  make("fonts.Ab12Cd", seconds(120));  // the program's, left by a killed writer
  make("fonts.Xy34Zw", seconds(0));    // the program's, perhaps being written now
  make("notes.Ab12Cd", seconds(120));  // not the program's
  make("fonts.Ab12", seconds(120));    // not the program's pattern
  fs::create_directory(folder / "fonts.Qr56St");
  ASSERT_TRUE(machine.Run("C").picture);
  EXPECT_TRUE(fs::is_regular_file(machine.CacheFile()));
  EXPECT_FALSE(fs::exists(folder / "fonts.Ab12Cd"));
  for (const char* kept : {"fonts.Xy34Zw", "notes.Ab12Cd", "fonts.Ab12", "fonts.Qr56St"}) {
    EXPECT_TRUE(fs::exists(folder / kept)) << kept;
  }
}

TEST_F(FontStartTest, AFullFileSystemKeepsTheOldCache) {
  const Picture expected = Reference(kBoth);
  Machine machine(kBoth);
  // A file system of 8 KB as the cache folder.
  if (mount("quindle-test", machine.CacheHome().c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs of 8 KB on " << machine.CacheHome()
                 << " (needs root with CAP_SYS_ADMIN): " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{machine.CacheHome()};
  ExpectWindow(machine.Run("C"), expected, "the first start");
  ASSERT_TRUE(fs::is_regular_file(machine.CacheFile()));
  const std::vector<char> old = ReadFile(machine.CacheFile());
  // The rest of the room goes to another file.
  {
    std::ofstream filler(machine.CacheHome() / "filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  // Another locale is another key: the start wants to write, and finds no room.
  ExpectWindow(machine.Run("ja_JP.UTF-8"), expected, "the start on a full disk");
  EXPECT_EQ(ReadFile(machine.CacheFile()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(machine.CacheFile().parent_path()), fs::directory_iterator()), 1);
  // With room again (the user deleted the cache), the next start writes its cache, and the one after reads it.
  fs::remove(machine.CacheHome() / "filler");
  fs::remove(machine.CacheFile());
  ExpectWindow(machine.Run("ja_JP.UTF-8"), expected, "the start with room");
  ASSERT_TRUE(fs::is_regular_file(machine.CacheFile()));
  const std::vector<char> rewritten = ReadFile(machine.CacheFile());
  ExpectWindow(machine.Run("ja_JP.UTF-8"), expected, "the start from the new cache");
  EXPECT_EQ(ReadFile(machine.CacheFile()), rewritten);
}

}  // namespace
