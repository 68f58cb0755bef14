// The program window shows the same pixels, and the same icon, from the picture cache as from the PNG decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ProgramResources.h"
#include "app/Quindle.h"
#include "tests/runtime/paint/FontFixture.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using testing_support::HeadlessRuntime;

// What one run of the program showed, and whether it loaded the PNG module.
struct Shown {
  runtime::Bitmap frame;
  std::optional<runtime::Bitmap> icon;
  bool decoder = false;
};

// Runs the program to its first frame and the icon given after it, then closes it.
Shown RunProgram(runtime::DeviceScale scale) {
  Shown run;
  HeadlessRuntime driver{ProgramResources(), {1920, 1080}, runtime::kDefaultDpi, {}, scale};
  driver.Then([&] {
    run.frame = driver.ProgramFrame();
    run.icon = driver.Display().Surface(driver.ProgramSurface())->icon;
    run.decoder = driver.Context().GetPictures().DecoderLoaded();
    driver.PressKey(runtime::Key::Escape);
  });
  driver.Run(Quindle);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Errors().empty());
  return run;
}

TEST(PictureCacheFrameTest, ASecondStartShowsTheSameFirstFrameWithoutTheDecoder) {
  // At 1.5 the pictures shown are the 2x ones reduced: the cache holds what
  // was decoded, and the reduction is made from it as from the decoder's.
  for (const runtime::DeviceScale scale : {runtime::DeviceScale{}, runtime::DeviceScale::Whole(2),
                                           runtime::DeviceScale{180}}) {
    SCOPED_TRACE(scale.per120);
    font_testing::TemporaryFolder folder;
    font_testing::ScopedEnvironment cache_home("XDG_CACHE_HOME", folder.Path().string());
    const Shown cold = RunProgram(scale);
    EXPECT_TRUE(cold.decoder) << "the first start found pictures in a cache";
    const Shown warm = RunProgram(scale);
    EXPECT_FALSE(warm.decoder) << "a picture of the second start was not in the cache";
    EXPECT_GT(cold.frame.Width(), 0);
    EXPECT_TRUE(warm.frame == cold.frame) << "the window differs";
    ASSERT_TRUE(cold.icon && warm.icon);
    EXPECT_TRUE(*warm.icon == *cold.icon) << "the icon differs";
  }
}

// A program killed after its first frame (here: a child that ends at once,
// without running a destructor) has kept its pictures and its icon: they are
// written after the frame that showed them.
TEST(PictureCacheFrameTest, PicturesAreKeptAfterTheFirstFrameNotOnlyAtTheEnd) {
  font_testing::TemporaryFolder folder;
  font_testing::ScopedEnvironment cache_home("XDG_CACHE_HOME", folder.Path().string());
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    HeadlessRuntime driver{ProgramResources()};
    driver.Then([&] { _exit(driver.Display().Surface(driver.ProgramSurface())->icon ? 0 : 2); });
    driver.Run(Quindle);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the killed run did not show its icon";
  EXPECT_FALSE(RunProgram({}).decoder) << "a picture the killed run showed was not kept";
}

}  // namespace
