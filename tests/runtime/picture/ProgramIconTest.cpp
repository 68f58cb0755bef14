// The program's icon: found in the executable alone, under its fixed name, and only as a sensible PNG.
#include "runtime/picture/ProgramIcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/picture/PictureLoader.h"
#include "tests/runtime/picture/PngFixtures.h"

namespace runtime {
namespace {

// One parameterised case: which module holds the icon resource, under which type and name, what
// bytes it carries, and whether LoadProgramIcon should return it.
struct IconCase {
  const char* name;
  std::string type;            // of the resource in the module that holds it
  std::string resource;
  int side;                    // of the square PNG; 0: bytes that are no PNG
  bool in_executable;          // else in the second module
  bool found;
};

class ProgramIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(ProgramIconTest, FindsOnlyTheExecutablesSensibleIcon) {
  const IconCase& c = GetParam();
  // The bitmap is one flat colour plus, when it has pixels, one distinct pixel in the top-right
  // corner, so an icon that came back flipped or as a flat fill would not compare equal.
  Bitmap picture(c.side, c.side, Rgba{0x10, 0x20, 0x30, 0x40});
  if (c.side > 0) picture.At(c.side - 1, 0) = Rgba{0xFF, 0x80, 0x00, 0xFF};
  // With side 0 the bytes are 100 copies of a single byte, which is not a PNG.
  const std::vector<std::byte> bytes =
      c.side > 0 ? testing::EncodeRgbaPng(picture) : std::vector<std::byte>(100, std::byte{0x89});
  // The icon goes into the module chosen by in_executable and a differently named image into the
  // other, so each module holds exactly one resource.
  const Resource icon{c.type, c.resource, kLanguageEnglishUs, bytes};
  const Resource other{"IMAGE", "OTHER_PNG", kLanguageEnglishUs, bytes};
  ModuleList modules;
  modules.Add({"program", c.in_executable ? std::span(&icon, 1) : std::span(&other, 1)});
  modules.Add({"library", c.in_executable ? std::span(&other, 1) : std::span(&icon, 1)});

  const std::optional<Bitmap> loaded = LoadProgramIcon(modules);
  // The test stops here if presence is wrong; when an icon is expected, its pixels must equal the
  // drawn picture exactly.
  ASSERT_EQ(loaded.has_value(), c.found);
  if (c.found) {
    EXPECT_EQ(*loaded, picture);
  }
}

const std::string kName(kProgramIconName);
// NameWithoutRegardToCase spells type and name in another case; TooLarge is one past the largest
// side; OnlyInALibrary puts the icon in the second module only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramIconTest,
    ::testing::Values(IconCase{"InTheExecutable", "IMAGE", kName, 48, true, true},
                      IconCase{"NameWithoutRegardToCase", "image", "program-icon_png", 64, true, true},
                      IconCase{"LargestSide", "IMAGE", kName, kMaxProgramIconSide, true, true},
                      IconCase{"TooLarge", "IMAGE", kName, kMaxProgramIconSide + 1, true, false},
                      IconCase{"NotAPng", "IMAGE", kName, 0, true, false},
                      IconCase{"OtherType", "ICON", kName, 48, true, false},
                      IconCase{"OnlyInALibrary", "IMAGE", kName, 48, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty module list yields no icon rather than an error.
TEST(ProgramIconNoModuleTest, NoModulesGiveNoIcon) { EXPECT_FALSE(LoadProgramIcon(ModuleList{})); }

}  // namespace
}  // namespace runtime
