// Writes the four slider pictures, at each scale they are drawn for, as PNG files into the directory given.
#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>

#include "tools/PngFile.h"
#include "tools/SliderPictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  for (const tools::SliderPictureFile& picture : tools::kSliderPictureFiles) {
    for (int factor : tools::kSliderPictureFactors) {
      std::expected<void, std::string> written =
          tools::WritePngFile(directory / tools::SliderFileName(picture.file_name, factor),
                              tools::DrawSliderPicture(picture.position, picture.look, factor));
      if (!written) {
        std::fprintf(stderr, "make_slider_pictures: %s\n", written.error().c_str());
        return 1;
      }
    }
  }
  return 0;
}
