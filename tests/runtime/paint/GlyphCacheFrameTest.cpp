// The program window and a message box draw the same pixels from the font cache's glyphs as from FreeType's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "runtime/window/Control.h"
#include "tests/runtime/paint/FontFixture.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using testing_support::HeadlessRuntime;

// What one run of the program showed, and what its fonts had to start.
struct Shown {
  runtime::Bitmap window;
  runtime::Bitmap message;
  std::string text;
  bool fontconfig = false;
  bool freetype = false;
};

// Runs the program: its first frame, a click on the switch, the message box
// it opens, Enter, Escape.
Shown RunProgram() {
  Shown run;
  HeadlessRuntime driver{ProgramResources()};
  driver.Then([&] {
    run.window = driver.ProgramFrame();
    for (const auto& control : driver.ProgramWindow().Controls()) {
      if (control->Kind() == runtime::ControlKind::Region) driver.ClickAt(control->Bounds().Centre());
    }
  });
  driver.Then([&] {
    run.text = driver.MessageText();
    run.message = driver.Display().Surface(driver.MessageSurface())->frame;
    run.fontconfig = driver.Context().GetFonts().FontconfigStarted();
    run.freetype = driver.Context().GetFonts().FreeTypeStarted();
    driver.PressKeyOnMessage(runtime::Key::Enter);
  });
  driver.Then([&] { driver.PressKey(runtime::Key::Escape); });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
  return run;
}

TEST(GlyphCacheFrameTest, ASecondRunDrawsFromTheCacheAlonePixelForPixel) {
  font_testing::TemporaryFolder folder;
  font_testing::ScopedEnvironment cache_home("XDG_CACHE_HOME", folder.Path().string());
  const Shown cold = RunProgram();
  ASSERT_EQ(cold.text, "Variable 1 = 1");
  EXPECT_TRUE(cold.fontconfig && cold.freetype) << "the first run found a cache";
  const Shown warm = RunProgram();
  EXPECT_FALSE(warm.fontconfig);
  EXPECT_FALSE(warm.freetype) << "a glyph of the second run was not in the cache";
  EXPECT_EQ(warm.text, cold.text);
  EXPECT_GT(cold.window.Width(), 0);
  EXPECT_GT(cold.message.Width(), 0);
  EXPECT_TRUE(warm.window == cold.window) << "the program window differs";
  EXPECT_TRUE(warm.message == cold.message) << "the message box differs";
}

// A program killed while its message box is up (here: a child that ends at
// once, without running a destructor) has already kept the glyphs of both
// windows: they are written after the frame that drew them.
TEST(GlyphCacheFrameTest, GlyphsAreKeptAfterTheFrameThatDrewThemNotOnlyAtTheEnd) {
  font_testing::TemporaryFolder folder;
  font_testing::ScopedEnvironment cache_home("XDG_CACHE_HOME", folder.Path().string());
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    HeadlessRuntime driver{ProgramResources()};
    driver.Then([&] {
      for (const auto& control : driver.ProgramWindow().Controls()) {
        if (control->Kind() == runtime::ControlKind::Region) driver.ClickAt(control->Bounds().Centre());
      }
    });
    driver.Then([&] { _exit(driver.MessageText() == "Variable 1 = 1" ? 0 : 2); });
    driver.Run(Quindle);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the killed run did not reach its message box";
  const Shown warm = RunProgram();
  EXPECT_EQ(warm.text, "Variable 1 = 1");
  EXPECT_FALSE(warm.freetype) << "a glyph the killed run drew was not kept";
}

}  // namespace
