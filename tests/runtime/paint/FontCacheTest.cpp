// Tests of the font resolution cache on its own: answers kept while their stamps hold, corrupt files ignored.
#include "runtime/paint/FontCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "tests/runtime/paint/FontFixture.h"

namespace runtime {
namespace {

using font_testing::ScopedEnvironment;
using font_testing::TemporaryFolder;

const FontCache::Setting kSetting{21400, "FONTCONFIG_FILE=-;"};
const FaceQuery kQuery{"Segoe UI", 9, 400, false, 96};
namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const fs::path& path) {
  const std::vector<char> bytes = font_testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

// A configuration of one file and one folder, a font file, and the cache file beside them.
class FontCacheTest : public ::testing::Test {
 public:
  FontCacheTest() {
    fs::create_directories(Folder());
    WriteText(ConfigFile(), "<fontconfig/>");
    WriteText(FontFile(), "not really a font");
  }
  fs::path Folder() const { return temporary_.Path() / "conf.d"; }
  fs::path ConfigFile() const { return temporary_.Path() / "fonts.conf"; }
  fs::path FontFile() const { return temporary_.Path() / "face.ttf"; }
  fs::path UserConfig() const { return temporary_.Path() / "user.conf"; }  // does not exist
  fs::path CacheFile() const { return temporary_.Path() / "cache" / "quindle" / "fonts"; }
  FaceMatch Match() const { return {FontFile().string(), 0, "Some Family", true, false}; }
  std::vector<FileStamp> Stamps() const {
    return {FileStamp::Of(ConfigFile().string()), FileStamp::Of(Folder().string()),
            FileStamp::Of(UserConfig().string())};
  }
  // The answer a cache newly read from the file gives.
  std::optional<FaceMatch> FindAfresh(const FaceQuery& query = kQuery, const FontCache::Setting& setting = kSetting) {
    FontCache cache(CacheFile(), setting);
    cache.Load();
    return cache.Find(query);
  }
  void StoreMatch() {
    FontCache cache(CacheFile(), kSetting);
    cache.Load();
    ASSERT_TRUE(cache.Store(kQuery, Match(), Stamps()));
  }

  TemporaryFolder temporary_;
};

// The font's average width rides with its answer, and goes when the font file changes.
TEST_F(FontCacheTest, TheAverageWidthIsKeptWithItsAnswer) {
  const FaceQuery unmeasured{"Arial", 9, 400, false, 96};
  {
    FontCache cache(CacheFile(), kSetting);
    ASSERT_TRUE(cache.Store(kQuery, Match(), Stamps(), 7));
    ASSERT_TRUE(cache.Store(unmeasured, Match(), Stamps()));
  }
  FontCache cache(CacheFile(), kSetting);
  cache.Load();
  EXPECT_EQ(cache.AverageWidth(kQuery), 7);
  EXPECT_EQ(cache.AverageWidth(unmeasured), std::nullopt);
  WriteText(FontFile(), "another face");
  EXPECT_EQ(cache.AverageWidth(kQuery), std::nullopt);
}

TEST_F(FontCacheTest, AStoredAnswerIsFoundForItsQueryOnly) {
  StoreMatch();
  EXPECT_EQ(FindAfresh(), Match());
  for (const FaceQuery& other : {FaceQuery{"Segoe UI", 10, 400, false, 96}, FaceQuery{"Segoe UI", 9, 700, false, 96},
                                 FaceQuery{"Segoe UI", 9, 400, true, 96}, FaceQuery{"Segoe UI", 9, 400, false, 120},
                                 FaceQuery{"Arial", 9, 400, false, 96}}) {
    EXPECT_FALSE(FindAfresh(other)) << other.face << " " << other.points << " " << other.weight << " " << other.dpi;
  }
  // A second answer joins the first; storing the same query again replaces it.
  FontCache cache(CacheFile(), kSetting);
  cache.Load();
  const FaceQuery bold{"Segoe UI", 9, 700, false, 96};
  FaceMatch heavier = Match();
  heavier.family = "Heavier";
  ASSERT_TRUE(cache.Store(bold, heavier, Stamps()));
  ASSERT_TRUE(cache.Store(bold, heavier, Stamps()));
  EXPECT_EQ(FindAfresh(), Match());
  EXPECT_EQ(FindAfresh(bold), heavier);
}

TEST_F(FontCacheTest, AnyChangeThatCouldChangeTheAnswerIsAMiss) {
  struct Case {
    const char* what;
    std::function<void(FontCacheTest&)> change;
  };
  const Case cases[] = {
      {"a configuration file rewritten with another size",
       [](FontCacheTest& t) { WriteText(t.ConfigFile(), "<fontconfig><dir>/x</dir></fontconfig>"); }},
      {"a configuration file touched",
       [](FontCacheTest& t) {
         const timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, t.ConfigFile().c_str(), times, 0), 0);
       }},
      {"a configuration file removed", [](FontCacheTest& t) { fs::remove(t.ConfigFile()); }},
      {"a file added to a configuration folder", [](FontCacheTest& t) { WriteText(t.Folder() / "10-new.conf", "x"); }},
      {"the user's configuration created", [](FontCacheTest& t) { WriteText(t.UserConfig(), "<fontconfig/>"); }},
      {"the font file removed", [](FontCacheTest& t) { fs::remove(t.FontFile()); }},
      {"the font file replaced", [](FontCacheTest& t) { WriteText(t.FontFile(), "another font altogether"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreMatch();
    ASSERT_EQ(FindAfresh(), Match());
    c.change(*this);
    EXPECT_FALSE(FindAfresh());
    // Put things back for the next case.
    WriteText(ConfigFile(), "<fontconfig/>");
    WriteText(FontFile(), "not really a font");
    fs::remove(Folder() / "10-new.conf");
    fs::remove(UserConfig());
  }
}

TEST_F(FontCacheTest, AnotherFontconfigVersionOrEnvironmentIsAMiss) {
  StoreMatch();
  EXPECT_FALSE(FindAfresh(kQuery, {kSetting.version + 1, kSetting.environment}));
  EXPECT_FALSE(FindAfresh(kQuery, {kSetting.version, "FONTCONFIG_FILE=/elsewhere;"}));
  EXPECT_EQ(FindAfresh(kQuery, kSetting), Match());
}

TEST_F(FontCacheTest, ACorruptFileIsIgnoredAndThenReplaced) {
  StoreMatch();
  const std::string good = ReadText(CacheFile());
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string entry = good.substr(good.rfind("\nE\t") + 1);
  std::string noise(4096, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);
  const std::string cases[] = {
      "",
      "garbage\n",
      noise,
      "quindle-fonts 1\t21400\tFONTCONFIG_FILE=-;\n" + entry,
      header + "S\t1\t99999999999999999999999\t5\t/etc/fonts\n" + entry,
      header + "S\t2\t0\t0\t/x\n",
      header + "S\t1\t0\t0\t\n",
      header + "E\tSegoe UI\t9\n",
      header + "E\tSegoe UI\t9\t400\t0\t96\t\t0\tF\t0\t0\t7\t1\t0\t0\t/x\n",  // no file
      header + "X\tan unknown record\n",
      header + entry + entry.substr(0, entry.size() - 1) + "\textra\n",
      std::string(2 << 20, 'S'),  // past the size limit
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    WriteText(CacheFile(), text);
    EXPECT_FALSE(FindAfresh());
  }
  // Cut short anywhere, the file gives nothing, never a part of an answer.
  for (std::size_t length = 0; length < good.size(); ++length) {
    WriteText(CacheFile(), good.substr(0, length));
    ASSERT_FALSE(FindAfresh()) << "cut at " << length;
  }
  // A folder where the file should be: nothing read, nothing written.
  fs::remove(CacheFile());
  fs::create_directories(CacheFile());
  EXPECT_FALSE(FindAfresh());
  FontCache blocked(CacheFile(), kSetting);
  EXPECT_FALSE(blocked.Store(kQuery, Match(), Stamps()));
  fs::remove(CacheFile());
  // After a corrupt file, storing writes a good one.
  WriteText(CacheFile(), "garbage\n");
  StoreMatch();
  EXPECT_EQ(FindAfresh(), Match());
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(CacheFile().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FontCacheTest, WithoutAWritableFolderNothingIsKept) {
  FontCache none(std::nullopt, kSetting);
  none.Load();
  EXPECT_FALSE(none.Store(kQuery, Match(), Stamps()));
  EXPECT_FALSE(none.Find(kQuery));
  // The cache folder's parent is a regular file.
  WriteText(temporary_.Path() / "file", "x");
  FontCache blocked(temporary_.Path() / "file" / "quindle" / "fonts", kSetting);
  blocked.Load();
  EXPECT_FALSE(blocked.Store(kQuery, Match(), Stamps()));
  // Names that the file's format cannot hold are not stored.
  FontCache cache(CacheFile(), kSetting);
  EXPECT_FALSE(cache.Store({"Tab\tFace", 9, 400, false, 96}, Match(), Stamps()));
  EXPECT_FALSE(cache.Store(kQuery, Match(), {FileStamp::Of("/new\nline")}));
}

TEST(FontCacheLocationTest, XdgCacheHomeThenHomeThenNone) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::optional<fs::path> file;
  };
  const Case cases[] = {
      {"/x/cache", "/home/u", fs::path("/x/cache/quindle/fonts")},
      {std::nullopt, "/home/u", fs::path("/home/u/.cache/quindle/fonts")},
      {"relative", "/home/u", fs::path("/home/u/.cache/quindle/fonts")},
      {std::nullopt, std::nullopt, std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnvironment xdg("XDG_CACHE_HOME", c.xdg);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(FontCache::DefaultFile(), c.file) << c.xdg.value_or("unset") << " " << c.home.value_or("unset");
  }
}

}  // namespace
}  // namespace runtime
