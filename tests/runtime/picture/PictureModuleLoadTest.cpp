// libpng is loaded, with the PNG module, only for a picture the picture cache does not hold.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/picture/PictureDecoder.h"
#include "runtime/picture/Pictures.h"
#include "tests/runtime/paint/FontFixture.h"
#include "tests/support/Loaded.h"

namespace runtime {
namespace {

using testing_support::IsLoaded;

constexpr const char* kLibpng = "libpng16.so.16";

std::vector<std::byte> Committed(const std::string& name) {
  std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/resources/pictures/" + name, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto view = std::as_bytes(std::span(bytes));
  return {view.begin(), view.end()};
}

bool NoneLoaded() { return !IsLoaded(kLibpng) && !IsLoaded(kPictureDecoderModuleFile); }

// One case, in one process: a module once loaded stays.
TEST(PictureModuleLoadTest, AWarmStartDecodesNothingAndLoadsNoModuleUntilAPictureIsMissing) {
  font_testing::TemporaryFolder folder;
  const std::string cache = (folder.Path() / "pictures").string();
  const std::vector<std::byte> on = Committed("slider-on.png");
  const std::vector<std::byte> off = Committed("slider-off.png");
  ASSERT_FALSE(on.empty() || off.empty());
  // The signature and a header, then nothing a decoder takes.
  std::vector<std::byte> refused = on;
  refused.resize(100);
  ASSERT_TRUE(NoneLoaded()) << "the runtime links libpng itself";

  // A cold start, in a child process so that this one loads nothing: it
  // loads the module, and keeps the picture when its pictures go.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    bool decoded = false;
    {
      Pictures pictures(cache);
      decoded = pictures.DecodePng(on) && pictures.DecoderLoaded() && IsLoaded(kPictureDecoderModuleFile) &&
                IsLoaded(kLibpng);
    }
    _exit(decoded ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a cold start did not decode through the module";

  Bitmap from_cache;
  {
    Pictures pictures(cache);
    auto shown = pictures.DecodePng(on);
    ASSERT_TRUE(shown) << shown.error();
    from_cache = *shown;
    EXPECT_FALSE(pictures.DecoderLoaded());
    EXPECT_TRUE(NoneLoaded());
    // A picture not decoded before goes through the module, now loaded.
    EXPECT_TRUE(pictures.DecodePng(off));
    EXPECT_TRUE(pictures.DecoderLoaded());
    EXPECT_TRUE(IsLoaded(kPictureDecoderModuleFile) && IsLoaded(kLibpng));
    EXPECT_FALSE(pictures.DecodePng(refused));
  }
  // What the cache gave is what the decoder gives.
  Pictures uncached(std::nullopt);
  auto decoded = uncached.DecodePng(on);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_TRUE(*decoded == from_cache);
  EXPECT_TRUE(uncached.DecoderLoaded());

  // The picture decoded last was kept with the first; the refused data were not.
  Pictures next(cache);
  EXPECT_TRUE(next.DecodePng(off));
  EXPECT_TRUE(next.DecodePng(on));
  EXPECT_FALSE(next.DecoderLoaded());
  EXPECT_FALSE(next.DecodePng(refused));
  EXPECT_TRUE(next.DecoderLoaded()) << "refused data came from the cache";
}

}  // namespace
}  // namespace runtime
