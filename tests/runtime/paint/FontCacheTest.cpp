// Tests of the font cache on its own: answers and faces kept while their stamps hold, corrupt files ignored.
#include "runtime/paint/FontCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/runtime/paint/FontFixture.h"

namespace runtime {
namespace {

using font_testing::ScopedEnvironment;
using font_testing::TemporaryFolder;

const FontCache::Setting kSetting{21400, "FONTCONFIG_FILE=-;"};
const FaceQuery kQuery{"Segoe UI", 9, 400, false, 96};
namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The text with its last line, "end", given the checksum of all before it, as the cache writes it.
std::string Sealed(std::string text) {
  if (!text.ends_with("end\n")) return text;
  text.resize(text.size() - 4);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08lx", crc);
  return text + "end\t" + digits + "\n";
}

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
    WriteText(FreeTypeFile(), "a rasteriser");
  }
  fs::path Folder() const { return temporary_.Path() / "conf.d"; }
  fs::path ConfigFile() const { return temporary_.Path() / "fonts.conf"; }
  fs::path FontFile() const { return temporary_.Path() / "face.ttf"; }
  fs::path UserConfig() const { return temporary_.Path() / "user.conf"; }  // does not exist
  fs::path FreeTypeFile() const { return temporary_.Path() / "libfreetype.so.6"; }
  fs::path CacheFile() const { return temporary_.Path() / "cache" / "quindle" / "fonts"; }
  FaceMatch Match() const { return {FontFile().string(), 0, "Some Family", true, false}; }
  std::vector<FileStamp> Stamps() const {
    return {FileStamp::Of(ConfigFile().string()), FileStamp::Of(Folder().string()),
            FileStamp::Of(UserConfig().string()), FileStamp::Of(FreeTypeFile().string())};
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

// A face: metrics, 256 advances, and three glyphs (an empty one among them).
SizedFace SampleFace() {
  SizedFace face;
  face.metrics = {11, 3, {1, 1}, {-4, 2}};
  face.average_width = 6;
  for (std::size_t i = 0; i < face.advances.size(); ++i) face.advances[i] = static_cast<int>(i % 9);
  face.advances['A'] = 2;
  face.advances['g'] = 7;
  face.glyphs[' '] = {face.advances[' '], 0, 0, 0, 0, {}};
  face.glyphs['A'] = {2, -1, 9, 3, 2, {0, 128, 255, 17, 34, 51}};
  face.glyphs['g'] = {7, 0, 5, 1, 4, {1, 2, 254, 0}};
  return face;
}

TEST_F(FontCacheTest, AFaceAndItsGlyphsRoundTripAndNewGlyphsAreKeptBack) {
  const FaceQuery unmeasured{"Arial", 9, 400, false, 96};
  const FaceQuery out_of_bounds{"Tahoma", 9, 400, false, 96};
  SizedFace huge_glyph = SampleFace();
  huge_glyph.glyphs['W'] = {huge_glyph.advances['W'], 0, 1, 2000, 1, std::vector<std::uint8_t>(2000, 9)};
  SizedFace huge_ascent = SampleFace();
  huge_ascent.metrics.ascent = 1 << 20;
  {
    FontCache cache(CacheFile(), kSetting);
    ASSERT_TRUE(cache.Store(kQuery, Match(), Stamps(), huge_glyph));
    ASSERT_TRUE(cache.Store(unmeasured, Match(), Stamps()));
    ASSERT_TRUE(cache.Store(out_of_bounds, Match(), Stamps(), huge_ascent));
  }
  FontCache cache(CacheFile(), kSetting);
  cache.Load();
  EXPECT_EQ(cache.Face(kQuery), SampleFace()) << "a glyph too large to keep is left out";
  EXPECT_EQ(cache.Face(unmeasured), std::nullopt);
  EXPECT_EQ(cache.Face(out_of_bounds), std::nullopt) << "a face out of bounds is not kept";
  EXPECT_EQ(cache.Find(out_of_bounds), Match()) << "but its answer is";

  // Glyphs drawn later join the face; a face for another answer, one that
  // measures otherwise, or nothing new is no change.
  SizedFace more = SampleFace();
  more.glyphs['3'] = {more.advances['3'], 0, 8, 2, 1, {200, 100}};
  FaceMatch other = Match();
  other.embolden = false;
  SizedFace otherwise = more;
  otherwise.advances['A'] = otherwise.glyphs['A'].advance = 3;
  otherwise.glyphs['4'] = {otherwise.advances['4'], 0, 0, 0, 0, {}};
  EXPECT_FALSE(cache.Keep(kQuery, other, more));
  EXPECT_FALSE(cache.Keep(kQuery, Match(), otherwise));
  EXPECT_TRUE(cache.Keep(kQuery, Match(), more));
  EXPECT_FALSE(cache.Keep(kQuery, Match(), more));
  EXPECT_TRUE(cache.Keep(unmeasured, Match(), SampleFace())) << "a face for an answer that had none";
  ASSERT_TRUE(cache.WriteBack());
  FontCache reread(CacheFile(), kSetting);
  reread.Load();
  EXPECT_EQ(reread.Face(kQuery), more);
  EXPECT_EQ(reread.Face(unmeasured), SampleFace());
  // The font file changes: its faces go with its answers.
  WriteText(FontFile(), "another face");
  EXPECT_EQ(reread.Face(kQuery), std::nullopt);
  EXPECT_FALSE(reread.Keep(kQuery, Match(), more));
}

// Glyphs give way first when the file would pass its size limit; answers stay.
TEST_F(FontCacheTest, KeptGlyphsNeverGrowTheFilePastItsLimit) {
  const FaceQuery older{"Arial", 9, 400, false, 96};
  SizedFace large = SampleFace();
  for (unsigned char byte = 'a'; byte < 'a' + 20; ++byte) {
    large.glyphs[byte] = {large.advances[byte], 0, 0, 512, 512, std::vector<std::uint8_t>(512 * 512, 7)};
  }
  FontCache cache(CacheFile(), kSetting);
  ASSERT_TRUE(cache.Store(older, Match(), Stamps(), SampleFace()));
  ASSERT_TRUE(cache.Store(kQuery, Match(), Stamps(), large));
  EXPECT_LE(fs::file_size(CacheFile()), std::uintmax_t{8} << 20);
  FontCache reread(CacheFile(), kSetting);
  reread.Load();
  EXPECT_EQ(reread.Find(older), Match());
  ASSERT_TRUE(reread.Face(kQuery));
  EXPECT_EQ(reread.Face(kQuery)->advances, large.advances);
  EXPECT_TRUE(reread.Face(kQuery)->glyphs.empty());
  EXPECT_TRUE(reread.Face(older)->glyphs.empty()) << "the oldest entry's glyphs go first";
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
      {"FreeType's library replaced", [](FontCacheTest& t) { WriteText(t.FreeTypeFile(), "another rasteriser"); }},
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
    WriteText(FreeTypeFile(), "a rasteriser");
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

// Every variable fontconfig takes the locale from is in the key: a cache
// written under one locale is a miss under another, never a wrong hit.
TEST_F(FontCacheTest, TheLocaleIsPartOfTheKey) {
  ScopedEnvironment lang("LANG", "C");
  ScopedEnvironment all("LC_ALL", std::nullopt), ctype("LC_CTYPE", std::nullopt), fc("FC_LANG", std::nullopt);
  const FontCache::Setting c_locale{kSetting.version, FontCache::Environment()};
  {
    FontCache cache(CacheFile(), c_locale);
    ASSERT_TRUE(cache.Store(kQuery, Match(), Stamps()));
  }
  for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "FC_LANG"}) {
    for (const char* locale : {"ja_JP.UTF-8", "zh_TW.UTF-8", "tr_TR.UTF-8"}) {
      SCOPED_TRACE(std::string(name) + "=" + locale);
      ScopedEnvironment changed(name, locale);
      const FontCache::Setting other{kSetting.version, FontCache::Environment()};
      EXPECT_NE(other, c_locale);
      EXPECT_FALSE(FindAfresh(kQuery, other));
    }
  }
  EXPECT_EQ(FindAfresh(kQuery, c_locale), Match());
}

// Only a regular file is read; a pipe (which would block a reader), a
// device or a link is neither read nor replaced, and the cache keeps nothing.
TEST_F(FontCacheTest, WhatIsNotARegularFileIsNeitherReadNorWritten) {
  const fs::path pipe = temporary_.Path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const fs::path link = temporary_.Path() / "link";
  StoreMatch();
  fs::create_symlink(CacheFile(), link);
  for (const fs::path& path : {pipe, fs::path("/dev/zero"), fs::path("/dev/null"), link}) {
    SCOPED_TRACE(path.string());
    const fs::file_type type = fs::symlink_status(path).type();
    FontCache cache(path, kSetting);
    cache.Load();  // a blocking open of the pipe would never return
    EXPECT_FALSE(cache.Find(kQuery));
    EXPECT_FALSE(cache.Store(kQuery, Match(), Stamps()));
    EXPECT_EQ(fs::symlink_status(path).type(), type);
  }
}

TEST_F(FontCacheTest, ACorruptFileIsIgnoredAndThenReplaced) {
  FontCache store(CacheFile(), kSetting);
  ASSERT_TRUE(store.Store(kQuery, Match(), Stamps(), SampleFace()));
  const std::string good = ReadText(CacheFile());
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::size_t entry_at = good.rfind("\nE\t") + 1;
  const std::string entry = good.substr(entry_at, good.find('\n', entry_at) + 1 - entry_at);
  const std::string end = "end\n";
  std::string noise(4096, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);
  const std::string cases[] = {
      "",
      "garbage\n",
      noise,
      end,
      "quindle-fonts 2\t21400\tFONTCONFIG_FILE=-;\n" + entry + end,
      header + "S\t1\t99999999999999999999999\t5\t/etc/fonts\n" + entry + end,
      header + "S\t2\t0\t0\t/x\n" + end,
      header + "S\t1\t0\t0\t\n" + end,
      header + "E\tSegoe UI\t9\n" + end,
      header + "E\tSegoe UI\t9\t400\t0\t96\t\t0\tF\t0\t0\t1\t0\t0\t/x\n" + end,  // no file
      header + "X\tan unknown record\n" + end,
      header + entry.substr(0, entry.size() - 1) + "\textra\n" + end,
      header + entry,  // no end
      header + entry + end + entry,
      std::string(9 << 20, 'S'),  // past the size limit
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    WriteText(CacheFile(), Sealed(text));
    EXPECT_FALSE(FindAfresh());
  }
  // One byte changed anywhere, the file gives nothing: the checksum no longer matches.
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string changed = good;
    changed[at] = changed[at] == '1' ? '2' : static_cast<char>(changed[at] ^ 1);
    WriteText(CacheFile(), changed);
    ASSERT_FALSE(FindAfresh()) << "changed at " << at;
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

// Fields joined by tabs into one record.
std::string Record(std::string_view kind, const std::vector<std::string>& fields) {
  std::string line(kind);
  for (const std::string& field : fields) line += "\t" + field;
  return line + "\n";
}

// The face's record with its metrics and advances as given (SampleFace's where not).
std::string FaceRecord(std::vector<std::string> metrics = {"11", "3", "1", "1", "-4", "2", "6"},
                       std::size_t advances = 256) {
  for (std::size_t i = 0; i < advances; ++i) metrics.push_back(std::to_string(SampleFace().advances[i % 256]));
  return Record("M", metrics);
}

// A record for 'A' (advance 2 in SampleFace), 3 x 2 pixels unless told otherwise.
std::string GlyphRecord(std::string byte = "65", std::string advance = "2", std::string left = "-1",
                        std::string width = "3", std::string height = "2", std::string coverage = "0080ff112233") {
  return Record("G", {std::move(byte), std::move(advance), std::move(left), "9", std::move(width), std::move(height),
                      std::move(coverage)});
}

// A face record or a glyph record that breaks a rule spoils the whole file,
// so that nothing half-checked is ever drawn.
TEST_F(FontCacheTest, MalformedFaceOrGlyphRecordsAreIgnored) {
  FontCache store(CacheFile(), kSetting);
  ASSERT_TRUE(store.Store(kQuery, Match(), Stamps()));
  const std::string stored = ReadText(CacheFile());
  const std::string head = stored.substr(0, stored.rfind("end\t"));  // the header, stamps and the answer
  const std::string stamps_only = head.substr(0, head.rfind("\nE\t") + 1);
  const std::string end = "end\n";
  // The well-formed file the cases break, read as it should be.
  WriteText(CacheFile(), Sealed(head + FaceRecord() + GlyphRecord() + end));
  {
    FontCache cache(CacheFile(), kSetting);
    cache.Load();
    ASSERT_TRUE(cache.Face(kQuery));
    EXPECT_EQ(cache.Face(kQuery)->glyphs.at('A'), SampleFace().glyphs.at('A'));
  }
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a glyph before its face", head + GlyphRecord() + FaceRecord() + end},
      {"a face without an answer", stamps_only + FaceRecord() + end},
      {"two faces for one answer", head + FaceRecord() + FaceRecord() + end},
      {"an advance missing", head + FaceRecord({"11", "3", "1", "1", "-4", "2", "6"}, 255) + end},
      {"an advance too many", head + FaceRecord({"11", "3", "1", "1", "-4", "2", "6"}, 257) + end},
      {"an ascent past the bound", head + FaceRecord({"65537", "3", "1", "1", "-4", "2", "6"}) + end},
      {"a negative descent", head + FaceRecord({"11", "-3", "1", "1", "-4", "2", "6"}) + end},
      {"an underline of no thickness", head + FaceRecord({"11", "3", "1", "0", "-4", "2", "6"}) + end},
      {"a metric not a number", head + FaceRecord({"11", "3", "1", "1", "-4", "2", "6px"}) + end},
      {"coverage a byte short", head + FaceRecord() + GlyphRecord("65", "2", "-1", "3", "2", "0080ff1122") + end},
      {"coverage a byte long", head + FaceRecord() + GlyphRecord("65", "2", "-1", "3", "2", "0080ff11223344") + end},
      {"coverage of odd length", head + FaceRecord() + GlyphRecord("65", "2", "-1", "3", "2", "0080ff1122334") + end},
      {"coverage not hexadecimal", head + FaceRecord() + GlyphRecord("65", "2", "-1", "3", "2", "0080ff11223g") + end},
      {"a negative width", head + FaceRecord() + GlyphRecord("65", "2", "-1", "-3", "-2") + end},
      {"width times height overflowing", head + FaceRecord() + GlyphRecord("65", "2", "-1", "65536", "65536") + end},
      {"wider than any glyph",
       head + FaceRecord() + GlyphRecord("65", "2", "-1", "1025", "1", std::string(2050, '0')) + end},
      {"more coverage than a glyph may have",
       head + FaceRecord() + GlyphRecord("65", "2", "-1", "600", "600", std::string(720000, '0')) + end},
      {"an advance other than the face's", head + FaceRecord() + GlyphRecord("65", "3") + end},
      {"a byte past 255", head + FaceRecord() + GlyphRecord("321", "2") + end},
      {"the same byte twice", head + FaceRecord() + GlyphRecord() + GlyphRecord() + end},
      {"an offset past the bound", head + FaceRecord() + GlyphRecord("65", "2", "99999999999999999999") + end},
      {"a field missing", head + FaceRecord() + Record("G", {"65", "2", "-1", "9", "3", "0080ff112233"}) + end},
      {"cut short after a glyph", head + FaceRecord() + GlyphRecord()},
      {"cut short inside a glyph", head + FaceRecord() + GlyphRecord().substr(0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(CacheFile(), Sealed(c.text));
    FontCache cache(CacheFile(), kSetting);
    cache.Load();
    EXPECT_FALSE(cache.Find(kQuery));
    EXPECT_FALSE(cache.Face(kQuery));
  }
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
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"/x/cache", "/home/u", "/x/cache/quindle/fonts"},
      {"/x/cache/", "/home/u", "/x/cache/quindle/fonts"},
      {std::nullopt, "/home/u", "/home/u/.cache/quindle/fonts"},
      {"relative", "/home/u", "/home/u/.cache/quindle/fonts"},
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
