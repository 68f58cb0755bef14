// Fontconfig is loaded only for a font the cache does not hold, and the library
// that answered is stamped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/paint/FaceFinder.h"
#include "runtime/paint/Fonts.h"
#include "tests/runtime/paint/FontFixture.h"
#include "tests/support/Loaded.h"

namespace runtime {
namespace {

using testing_support::IsLoaded;

// One case, in one process: a module once loaded stays.
TEST(FontconfigLoadTest, OnlyAMissLoadsFontconfigAndItsLibraryIsAmongTheStamps) {
  font_testing::TemporaryFolder folder;
  const auto cache = folder.Path() / "fonts";
  const FontRequest request{.face = "DejaVu Sans", .points = 10};
  ASSERT_FALSE(IsLoaded("libfontconfig.so.1")) << "the runtime links fontconfig itself";
  // The cache is filled in a child process, so that this one loads nothing.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    Fonts fonts(cache);
    const bool filled = fonts.Open(request, 96) && fonts.FontconfigStarted() && IsLoaded(kFaceFinderModuleFile) &&
                        IsLoaded("libfontconfig.so.1");
    _exit(filled ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a miss did not load fontconfig's module";
  {
    Fonts fonts(cache);
    auto font = fonts.Open(request, 96);
    ASSERT_TRUE(font) << font.error();
    EXPECT_FALSE(fonts.FontconfigStarted());
    EXPECT_FALSE(IsLoaded(kFaceFinderModuleFile));
    EXPECT_FALSE(IsLoaded("libfontconfig.so.1"));
  }
  std::stringstream text;
  text << std::ifstream(cache).rdbuf();
  for (const char* library : {"/libfontconfig.so.1\n", "/libfreetype.so.6\n"}) {
    EXPECT_NE(text.str().find(library), std::string::npos) << "an upgrade would not be noticed:\n" << text.str();
  }
}

}  // namespace
}  // namespace runtime
