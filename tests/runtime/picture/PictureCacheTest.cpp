// The picture cache: pictures kept exactly under their PNG data's key, and any file it did not write ignored whole.
#include "runtime/picture/PictureCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/runtime/paint/FontFixture.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

std::vector<std::byte> Bytes(std::string_view text) {
  const auto bytes = std::as_bytes(std::span(text));
  return {bytes.begin(), bytes.end()};
}

// A picture whose every channel of every pixel differs from the others, so
// that a channel read into the wrong field or a pixel out of place shows.
Bitmap Distinct(int width, int height, std::uint8_t seed) {
  Bitmap picture(width, height);
  int n = seed;
  for (Rgba& pixel : picture.Pixels()) {
    pixel = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n + 1), static_cast<std::uint8_t>(n + 2),
             static_cast<std::uint8_t>(n + 3)};
    n += 4;
  }
  return picture;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string LittleEndian32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The bytes with their last four replaced by a right checksum of the rest,
// so that the reader gets past it to what a case changed.
std::string Resealed(std::string bytes) {
  bytes.resize(bytes.size() - 4);
  return bytes + LittleEndian32(Crc(bytes));
}


// Replaced rather than written byte by byte: GCC 12 warns wrongly (-Wstringop-overflow) of a write into a string.
void SetU32(std::string& bytes, std::size_t at, std::uint32_t value) { bytes.replace(at, 4, LittleEndian32(value)); }

class PictureCacheTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder_.Path() / "quindle" / "pictures"; }

  // Keeps `picture` under `png` in a cache on the file, as one run does.
  void KeepAndWrite(const std::vector<std::byte>& png, const Bitmap& picture) {
    PictureCache cache(File().string());
    cache.Load();
    cache.Keep(PictureCache::KeyOf(png), picture);
    ASSERT_TRUE(cache.WriteBack());
  }

  std::optional<Bitmap> FindInNewCache(const std::vector<std::byte>& png) {
    PictureCache cache(File().string());
    cache.Load();
    return cache.Find(PictureCache::KeyOf(png));
  }

  font_testing::TemporaryFolder folder_;
};

TEST_F(PictureCacheTest, ANewCacheOnTheFileFindsEachPictureExactlyUnderItsOwnData) {
  struct Case {
    std::string png;
    Bitmap picture;
  };
  Bitmap colour_under_no_alpha(2, 1);
  colour_under_no_alpha.At(0, 0) = {0xFF, 0x00, 0x80, 0x00};  // a transparent pixel keeps its colour
  colour_under_no_alpha.At(1, 0) = {0x01, 0x02, 0x03, 0xFF};
  const std::vector<Case> cases = {
      {"one pixel", Distinct(1, 1, 10)},
      {"a wide row", Distinct(300, 1, 20)},
      {"a tall column", Distinct(1, 200, 30)},
      {"a block", Distinct(26, 16, 40)},
      {"alpha", colour_under_no_alpha},
  };
  {
    PictureCache cache(File().string());
    cache.Load();
    for (const Case& c : cases) cache.Keep(PictureCache::KeyOf(Bytes(c.png)), c.picture);
    ASSERT_TRUE(cache.WriteBack());
  }
  PictureCache cache(File().string());
  cache.Load();
  ASSERT_EQ(cache.Keys().size(), cases.size());
  for (const Case& c : cases) {
    const std::optional<Bitmap> found = cache.Find(PictureCache::KeyOf(Bytes(c.png)));
    ASSERT_TRUE(found) << c.png;
    ASSERT_EQ(found->GetSize(), c.picture.GetSize()) << c.png;
    for (std::size_t i = 0; i < found->Pixels().size(); ++i) {
      const Rgba got = found->Pixels()[i];
      const Rgba want = c.picture.Pixels()[i];
      ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
          << c.png << ", pixel " << i << ": " << +got.r << " " << +got.g << " " << +got.b << " " << +got.a;
    }
  }
  // The file lays each pixel out red, green, blue, alpha, whatever Rgba's order in memory.
  const std::string file = ReadAll(File());
  EXPECT_NE(file.find(std::string{'\x0a', '\x0b', '\x0c', '\x0d', '\x0e', '\x0f'}), std::string::npos);
}

TEST_F(PictureCacheTest, OtherPngDataMiss) {
  const std::vector<std::byte> png = Bytes("the PNG data of a picture");
  KeepAndWrite(png, Distinct(3, 2, 0));
  ASSERT_TRUE(FindInNewCache(png));
  std::vector<std::byte> changed = png;
  changed[5] ^= std::byte{1};
  std::vector<std::byte> longer = png;
  longer.push_back(std::byte{0});
  for (const auto& other : {changed, longer, std::vector<std::byte>(png.begin(), png.end() - 1)}) {
    EXPECT_FALSE(FindInNewCache(other));
  }
}

// Each case damages a good file; the cache then holds nothing, harms nothing,
// and the next picture kept replaces the file with a good one.
TEST_F(PictureCacheTest, AMalformedFileIsIgnoredWholeAndReplaced) {
  const std::vector<std::byte> first = Bytes("first");
  const std::vector<std::byte> second = Bytes("second");
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  // The header is 16 bytes; the first entry's width is at 28, its height at 32.
  const std::vector<Case> cases = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut in the header", [](std::string b) { return b.substr(0, 10); }},
      {"cut in the pixels", [](std::string b) { return b.substr(0, b.size() - 9); }},
      {"cut before the checksum", [](std::string b) { return b.substr(0, b.size() - 4); }},
      {"a pixel changed", [](std::string b) { return b.replace(40, 1, 1, static_cast<char>(b.at(40) ^ 1)); }},
      {"a byte over", [](std::string b) { return b + '\0'; }},
      {"a byte over, resealed", [](std::string b) { return Resealed(b.insert(b.size() - 4, 1, '\0')); }},
      {"another version", [](std::string b) { SetU32(b, 8, 99); return Resealed(b); }},
      {"another magic", [](std::string b) { b[0] = 'X'; return Resealed(b); }},
      {"an absurd count", [](std::string b) { SetU32(b, 12, 0xFFFFFFFF); return Resealed(b); }},
      {"one entry more than held", [](std::string b) { SetU32(b, 12, 3); return Resealed(b); }},
      {"an absurd width", [](std::string b) { SetU32(b, 28, 0x7FFFFFFF); return Resealed(b); }},
      {"absurd sides", [](std::string b) { SetU32(b, 28, 4096); SetU32(b, 32, 4096); return Resealed(b); }},
      {"a width of 0", [](std::string b) { SetU32(b, 28, 0); return Resealed(b); }},
      {"a key twice", [](std::string b) {
         // The second entry's key made the first's: 16 + 20 + 3 x 2 x 4 = 60.
         b.replace(60, 12, b.substr(16, 12));
         return Resealed(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File().parent_path());
    {
      PictureCache cache(File().string());
      cache.Load();
      cache.Keep(PictureCache::KeyOf(first), Distinct(3, 2, 0));
      cache.Keep(PictureCache::KeyOf(second), Distinct(3, 2, 100));
      ASSERT_TRUE(cache.WriteBack());
    }
    WriteAll(File(), c.damage(ReadAll(File())));
    {
      PictureCache cache(File().string());
      cache.Load();
      EXPECT_TRUE(cache.Keys().empty());
      EXPECT_FALSE(cache.Find(PictureCache::KeyOf(first)));
      cache.Keep(PictureCache::KeyOf(second), Distinct(2, 2, 7));
      EXPECT_TRUE(cache.WriteBack());
    }
    const std::optional<Bitmap> replaced = FindInNewCache(second);
    EXPECT_TRUE(replaced && *replaced == Distinct(2, 2, 7)) << "the damaged file was not replaced";
  }
}

// What is not a regular file of the cache's own is read as nothing; a
// link or a folder is left as it is, an unreadable file replaced.
TEST_F(PictureCacheTest, SomethingElseInTheFilesPlaceIsNeitherReadNorFollowed) {
  const std::vector<std::byte> png = Bytes("png");
  const fs::path elsewhere = folder_.Path() / "elsewhere";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"a folder", [&] { fs::create_directories(File()); }, false},
      {"a link to a good file",
       [&] {
         KeepAndWrite(png, Distinct(2, 2, 1));
         fs::rename(File(), elsewhere);
         fs::create_symlink(elsewhere, File());
       },
       false},
      {"an unreadable file",
       [&] {
         KeepAndWrite(png, Distinct(2, 2, 1));
         WriteAll(File(), "not a picture cache");
         chmod(File().c_str(), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File().parent_path());
    fs::remove(elsewhere);
    fs::create_directories(File().parent_path());
    c.make();
    const std::string before = fs::exists(elsewhere) ? ReadAll(elsewhere) : "";
    {
      PictureCache cache(File().string());
      cache.Load();
      EXPECT_FALSE(cache.Find(PictureCache::KeyOf(png)));
      cache.Keep(PictureCache::KeyOf(png), Distinct(1, 1, 9));
      cache.WriteBack();
    }
    if (c.replaced) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
      const std::optional<Bitmap> found = FindInNewCache(png);
      EXPECT_TRUE(found && *found == Distinct(1, 1, 9));
    } else {
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(File()))) << "replaced";
      if (fs::exists(elsewhere)) {
        EXPECT_EQ(ReadAll(elsewhere), before) << "the link was followed";
      }
    }
  }
}

TEST_F(PictureCacheTest, PastTheBoundThePicturesThisRunDidNotUseGoFirst) {
  // Three pictures of a little under half the bound each: two fit.
  const int side = 700;
  ASSERT_GT(3u * side * side * 4, kMaxPictureCacheBytes);
  ASSERT_LT(2u * side * side * 4 + 200, kMaxPictureCacheBytes);
  const auto a = Bytes("a"), b = Bytes("b"), c = Bytes("c");
  {
    PictureCache cache(File().string());
    cache.Load();
    cache.Keep(PictureCache::KeyOf(a), Distinct(side, side, 1));
    cache.Keep(PictureCache::KeyOf(b), Distinct(side, side, 2));
    ASSERT_TRUE(cache.WriteBack());
  }
  {
    // This run shows b and a new picture c; a, unused, must make room.
    PictureCache cache(File().string());
    cache.Load();
    ASSERT_TRUE(cache.Find(PictureCache::KeyOf(b)));
    cache.Keep(PictureCache::KeyOf(c), Distinct(side, side, 3));
    ASSERT_TRUE(cache.WriteBack());
  }
  EXPECT_LE(fs::file_size(File()), kMaxPictureCacheBytes);
  EXPECT_FALSE(FindInNewCache(a)) << "the picture not used was kept";
  EXPECT_TRUE(FindInNewCache(b));
  EXPECT_TRUE(FindInNewCache(c));
  // A picture larger than the whole file may be is not kept at all.
  PictureCache cache(File().string());
  cache.Load();
  cache.Keep(PictureCache::KeyOf(a), Distinct(1100, 1000, 0));
  EXPECT_TRUE(cache.WriteBack());
  EXPECT_EQ(cache.Keys().size(), 2u);
}

TEST_F(PictureCacheTest, AWriterRemovesTheTemporaryFilesOfOneThatDied) {
  fs::create_directories(File().parent_path());
  const fs::path stale = File().string() + ".a1B2c3";
  const fs::path young = File().string() + ".d4E5f6";
  WriteAll(stale, "left by a writer that was killed");
  WriteAll(young, "being written by another start");
  const utimbuf hour_ago{time(nullptr) - 3600, time(nullptr) - 3600};
  ASSERT_EQ(utime(stale.c_str(), &hour_ago), 0);
  KeepAndWrite(Bytes("png"), Distinct(1, 1, 0));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(young));
}

TEST(PictureCacheWithoutFileTest, KeepsNothingAndWritesNothing) {
  PictureCache cache(std::nullopt);
  cache.Load();
  cache.Keep(PictureCache::KeyOf(Bytes("png")), Distinct(1, 1, 0));
  EXPECT_FALSE(cache.Find(PictureCache::KeyOf(Bytes("png"))));
  EXPECT_TRUE(cache.WriteBack());
}

}  // namespace
}  // namespace runtime
