// Fontconfig is loaded only for a font the cache does not hold, FreeType only for a glyph it does not hold,
// and the libraries that answered are stamped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/paint/FaceFinder.h"
#include "runtime/paint/FaceRasterizer.h"
#include "runtime/paint/Fonts.h"
#include "tests/runtime/paint/FontFixture.h"
#include "tests/support/Loaded.h"

namespace runtime {
namespace {

using testing_support::IsLoaded;

constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kFreeType = "libfreetype.so.6";
constexpr std::string_view kText = "Variable Number 1";

// What a window does with its font: measures it and draws its text.
int Use(const Font& font) {
  int drawn = font.AverageCharWidth() + font.Height() + font.TextWidth("Close");
  for (char c : kText) drawn += font.GlyphFor(static_cast<unsigned char>(c)).width;
  return drawn;
}

bool NoneLoaded() {
  return !IsLoaded(kFontconfig) && !IsLoaded(kFaceFinderModuleFile) && !IsLoaded(kFreeType) &&
         !IsLoaded(kFaceRasterizerModuleFile);
}

// One case, in one process: a module once loaded stays.
TEST(FontModulesLoadTest, AWarmStartLoadsNeitherFontconfigNorFreeTypeUntilAGlyphIsMissing) {
  font_testing::TemporaryFolder folder;
  const auto cache = folder.Path() / "fonts";
  const FontRequest request{.face = "DejaVu Sans", .points = 10};
  ASSERT_TRUE(NoneLoaded()) << "the runtime links fontconfig or FreeType itself";
  // A cold start, in a child process so that this one loads nothing: it
  // loads both, and leaves the glyphs it drew in the cache when it ends.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    bool filled = false;
    {
      Fonts fonts(cache);
      auto font = fonts.Open(request, 96);
      filled = font && Use(**font) > 0 && fonts.FontconfigStarted() && fonts.FreeTypeStarted() &&
               IsLoaded(kFaceFinderModuleFile) && IsLoaded(kFontconfig) && IsLoaded(kFaceRasterizerModuleFile) &&
               IsLoaded(kFreeType);
    }
    _exit(filled ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a cold start did not load fontconfig and FreeType";
  {
    Fonts fonts(cache);
    auto font = fonts.Open(request, 96);
    ASSERT_TRUE(font) << font.error();
    EXPECT_GT(Use(**font), 0);
    EXPECT_FALSE(fonts.FontconfigStarted());
    EXPECT_FALSE(fonts.FreeTypeStarted());
    EXPECT_TRUE(NoneLoaded());
    // A character not drawn before is rendered through FreeType, now loaded.
    EXPECT_GT((*font)->GlyphFor('Q').width, 0);
    EXPECT_TRUE(fonts.FreeTypeStarted());
    EXPECT_TRUE(IsLoaded(kFaceRasterizerModuleFile) && IsLoaded(kFreeType));
    EXPECT_FALSE(IsLoaded(kFontconfig));
  }
  std::stringstream text;
  text << std::ifstream(cache).rdbuf();
  for (const std::string library : {"/libfontconfig.so.1\n", "/libfreetype.so.6\n", "/quindle-freetype.so\n"}) {
    EXPECT_NE(text.str().find(library), std::string::npos) << "an upgrade would not be noticed:\n"
                                                            << text.str().substr(0, 4000);
  }
  // The glyph drawn last went back into the cache with the others.
  EXPECT_NE(text.str().find("\nG\t81\t"), std::string::npos) << "no 'Q' kept";
}

}  // namespace
}  // namespace runtime
