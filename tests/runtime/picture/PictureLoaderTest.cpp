// Resolving image names: the resource name, the decoder by extension, and
// the order in which the window's module, the executable and files are tried.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>

#include "runtime/error/ErrorReport.h"
#include "runtime/module/Ascii.h"
#include "runtime/picture/PictureLoader.h"
#include "tests/runtime/picture/PngFixtures.h"

namespace runtime {
namespace {

// Each source of a picture gets its own colour, so the one pixel a load returns tells whether the
// executable, a file, the window's module or the library answered.
constexpr Rgba kFromExecutable{200, 0, 0, 255};
constexpr Rgba kFromFile{0, 200, 0, 255};
constexpr Rgba kFromWindowModule{0, 0, 200, 255};
constexpr Rgba kFromLibrary{90, 90, 0, 255};

std::vector<std::byte> OnePixelPng(Rgba color) { return testing::EncodeRgbaPng(Bitmap(1, 1, color)); }

// An empty result passes through as nullopt; otherwise the picture must be 1 x 1 (a non-fatal
// check), and its only pixel is compared with the kFrom colours.
std::optional<Rgba> ColorOf(const std::optional<Bitmap>& picture) {
  if (!picture) return std::nullopt;
  EXPECT_EQ(picture->GetSize(), (Size{1, 1}));
  return picture->At(0, 0);
}

// The "~" (1), the letters (kMaxPictureName - 5) and ".png" (4) add up to exactly kMaxPictureName
// characters, and kTooLong is one more; both get matching resources below, so the longer one can
// only fail on its length.
const std::string kLongest = "~" + std::string(kMaxPictureName - 5, 'a') + ".png";
const std::string kTooLong = "~" + std::string(kMaxPictureName - 4, 'a') + ".png";

// Runs in a fresh working directory, with modules whose resources are one
// pixel of a colour that tells where a picture came from.
class PictureLoaderTest : public ::testing::Test {
 protected:
  // Tests write files by relative name, so moving into a per-process temporary directory makes
  // those the only files the loader can find.
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() / ("picture_loader_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);

    const std::vector<std::byte>& executable = Keep(OnePixelPng(kFromExecutable));
    // Three bytes with no PNG signature, stored as a PNG resource, so the decoder refuses it.
    const std::vector<std::byte>& not_png = Keep({std::byte{'B'}, std::byte{'M'}, std::byte{0}});
    // Varying pixels keep the compressed image data longer than the 100 bytes kept below.
    Bitmap noise(16, 16);
    for (std::size_t i = 0; i < noise.Pixels().size(); ++i) noise.Pixels()[i] = {static_cast<std::uint8_t>(i * 37), 9, 9, 255};
    std::vector<std::byte> whole = testing::EncodeRgbaPng(noise);
    const std::vector<std::byte>& truncated = Keep({whole.begin(), whole.begin() + 100});  // inside the image data
    // Resource names are the picture name without "~", in upper case, with the extension's dot as
    // "_". The same PNG also sits under _BMP, under no extension and under A_PNG_TXT, and under
    // another resource type, so a failure there comes from the name or type and not from the data.
    executable_resources_ = {
        {"IMAGE", "SLIDER-ON_PNG", kLanguageEnglishUs, executable},
        {"IMAGE", "NOT-A-PICTURE_PNG", kLanguageEnglishUs, not_png},
        {"IMAGE", "TRUNCATED_PNG", kLanguageEnglishUs, truncated},
        {"IMAGE", "SLIDER-ON_BMP", kLanguageEnglishUs, executable},
        {"IMAGE", "SLIDER-ON", kLanguageEnglishUs, executable},
        {"IMAGE", "A_PNG_TXT", kLanguageEnglishUs, executable},
        {"IMAGE", KeepName(ToUpperAscii(kLongest.substr(1, kLongest.size() - 5)) + "_PNG"), kLanguageEnglishUs, executable},
        {"IMAGE", KeepName(ToUpperAscii(kTooLong.substr(1, kTooLong.size() - 5)) + "_PNG"), kLanguageEnglishUs, executable},
        {"DABDUMP", "ONLY-OTHER-TYPE_PNG", kLanguageEnglishUs, executable},
    };
    // The window's module holds only SLIDER-ON_PNG, and the library holds only LIBRARY_PNG, which
    // shows that modules after the executable are searched.
    window_resources_ = {{"IMAGE", "SLIDER-ON_PNG", kLanguageEnglishUs, Keep(OnePixelPng(kFromWindowModule))}};
    library_resources_ = {{"IMAGE", "LIBRARY_PNG", kLanguageEnglishUs, Keep(OnePixelPng(kFromLibrary))}};
    // The order of Add is the search order: front() is the executable.
    modules_.Add({"program", executable_resources_});
    modules_.Add({"library", library_resources_});
    // The window's module is kept out of modules_ and reaches the loader only through Load's
    // second argument.
    window_module_ = {"dialogs", window_resources_};
  }

  void TearDown() override {
    // The working directory is restored before the temporary directory is removed, so the process
    // is never left inside a deleted directory.
    std::filesystem::current_path(previous_directory_);
    std::filesystem::remove_all(directory_);
  }

  // A std::list never moves its elements, so the returned reference stays valid as more bytes are
  // kept.
  const std::vector<std::byte>& Keep(std::vector<std::byte> bytes) { return kept_.emplace_back(std::move(bytes)); }
  std::string_view KeepName(std::string name) { return kept_names_.emplace_back(std::move(name)); }

  static void WriteFile(const std::string& name, std::span<const std::byte> bytes) {
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A null window_module means that no window module is searched.
  std::optional<Rgba> Load(std::string_view name, const ModuleDescription* window_module = nullptr) {
    return ColorOf(LoadPicture(name, modules_, window_module));
  }

  std::filesystem::path previous_directory_, directory_;
  // Lists: the resources' spans and names must not move.
  std::list<std::vector<std::byte>> kept_;
  std::list<std::string> kept_names_;
  std::vector<Resource> executable_resources_, window_resources_, library_resources_;
  ModuleList modules_;
  ModuleDescription window_module_;
};

// A picture's version for a scale carries "@<n>x" before its extension.
TEST(PictureVersionNameTest, PutsTheScaleBeforeTheExtension) {
  const struct {
    std::string_view name;
    int factor;
    std::string_view version;
  } cases[] = {
      {"~slider-on.png", 2, "~slider-on@2x.png"},
      {"a.b.png", 3, "a.b@3x.png"},
      {"icon", 2, "icon@2x"},
      {"~slider-on.png", 1, "~slider-on.png"},
  };
  // A dot before the last extension takes "@<n>x" in front of it, a name without a dot takes it at
  // the end, and a factor of 1 leaves the name as it is.
  for (const auto& c : cases) EXPECT_EQ(PictureVersionName(c.name, c.factor), c.version) << c.name;
}

TEST_F(PictureLoaderTest, FormsTheResourceNameAndPicksTheDecoderByExtension) {
  struct Case {
    std::string name;
    std::optional<Rgba> color;
  };
  // A leading "~" asks for a resource and is matched in any case. A name without "~" falls back to
  // the resource because no file exists here. "" and "~" alone find nothing.
  const Case cases[] = {
      {"~Slider-On.png", kFromExecutable},
      {"~slider-on.png", kFromExecutable},
      {"~SLIDER-ON.PNG", kFromExecutable},
      {"~sLiDeR-oN.pNg", kFromExecutable},
      {"Slider-On.png", kFromExecutable},  // no file, so the resource
      {"~Library.png", kFromLibrary},      // the other modules in search order
      {"", std::nullopt},
      {"~", std::nullopt},
      {"~Slider-On.bmp", std::nullopt},    // no decoder, though the resource is a PNG
      {"~Slider-On", std::nullopt},        // no extension
      {"~a.png.txt", std::nullopt},        // the extension is the last one
      {"~Slider-On.pn", std::nullopt},
      {"~Missing.png", std::nullopt},
      {"~Only-Other-Type.png", std::nullopt},
      {"~Not-A-Picture.png", std::nullopt},
      {"~Truncated.png", std::nullopt},
      {kLongest, kFromExecutable},
      {kTooLong, std::nullopt},
  };
  // The length is printed so that a failure on the long names shows how far past the limit they
  // are.
  for (const Case& c : cases) EXPECT_EQ(Load(c.name), c.color) << '"' << c.name << "\" " << c.name.size();
  // This pins kLongest to exactly the limit, which makes kTooLong exactly one over it.
  EXPECT_EQ(kLongest.size(), kMaxPictureName);
}

TEST_F(PictureLoaderTest, AFileDoesNotReplaceAResourceNameButWinsForTheNameWithout) {
  // The file sits beside a resource of the same picture name, so each load shows which of the two
  // wins.
  WriteFile("Slider-On.png", OnePixelPng(kFromFile));
  EXPECT_EQ(Load("~Slider-On.png"), kFromExecutable);
  EXPECT_EQ(Load("Slider-On.png"), kFromFile);
  // Only the capitalised name has a file, so the lower-case name misses the file and falls back to
  // the resource.
  EXPECT_EQ(Load("slider-on.png"), kFromExecutable) << "file names keep their case";
}

TEST_F(PictureLoaderTest, FallsBackToTheFileWhenTheResourceIsNoPicture) {
  // Each "~" name whose resource is missing or does not decode falls back to a file named without
  // the "~".
  for (const char* name : {"Not-A-Picture.png", "Truncated.png", "Missing.png"}) {
    WriteFile(name, OnePixelPng(kFromFile));
    EXPECT_EQ(Load(std::string("~") + name), kFromFile) << name;
  }
  // Neither a resource nor this file decodes, so nothing is returned.
  WriteFile("Broken.png", std::vector<std::byte>(100, std::byte{'x'}));
  EXPECT_EQ(Load("~Broken.png"), std::nullopt);
  std::filesystem::create_directory("Folder.png");
  EXPECT_EQ(Load("Folder.png"), std::nullopt);
  // A pipe is not waited on; a link to a picture file is followed.
  ASSERT_EQ(mkfifo("Pipe.png", 0600), 0);
  EXPECT_EQ(Load("Pipe.png"), std::nullopt);
  WriteFile("Target.png", OnePixelPng(kFromFile));
  std::filesystem::create_symlink("Target.png", "Link.png");
  EXPECT_EQ(Load("Link.png"), kFromFile);
}

TEST_F(PictureLoaderTest, SearchesTheWindowsModuleFirstUnlessItIsTheExecutable) {
  EXPECT_EQ(Load("~Slider-On.png", &window_module_), kFromWindowModule);
  // Passing the executable as the window's module gives the executable's colour, whether it is
  // passed by address or as a copy.
  EXPECT_EQ(Load("~Slider-On.png", &modules_.Modules().front()), kFromExecutable);
  ModuleDescription executable_copy = modules_.Modules().front();
  EXPECT_EQ(Load("~Slider-On.png", &executable_copy), kFromExecutable);

  // A look-up that finds nothing in the window's module tries the file next,
  // before the executable.
  ModuleDescription empty{"empty", {}};
  // The empty module finds nothing and no file exists yet, so the executable answers.
  EXPECT_EQ(Load("~Slider-On.png", &empty), kFromExecutable);
  WriteFile("Slider-On.png", OnePixelPng(kFromFile));
  // Once the file exists, it comes before the executable but after the window's module, as the
  // next two loads show.
  EXPECT_EQ(Load("~Slider-On.png", &empty), kFromFile);
  EXPECT_EQ(Load("~Slider-On.png", &window_module_), kFromWindowModule);
  EXPECT_EQ(Load("Slider-On.png", &window_module_), kFromFile);
}

}  // namespace
}  // namespace runtime
