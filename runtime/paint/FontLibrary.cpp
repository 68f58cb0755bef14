// The fontconfig and FreeType modules of the runtime's fonts, each loaded on its first use.
#include "runtime/paint/FontLibrary.h"

#include <fontconfig/fontconfig.h>  // FC_VERSION only: the runtime does not link fontconfig

#include "runtime/loadable/LoadableModule.h"

namespace runtime {
namespace {

// The object a module's entry makes for this runtime, or why there is none.
template <typename Interface>
std::expected<std::unique_ptr<Interface>, std::string> OpenFontModule(const char* file, const char* entry,
                                                                      const char* purpose) {
  auto made = OpenModule<Interface>(file, entry);
  if (!made) return std::unexpected(std::string(purpose) + ": " + made.error());
  return made;
}

}  // namespace

int FontLibrary::FontconfigVersion() { return FC_VERSION; }

// The fonts (and their faces) are gone; the rasteriser shuts FreeType down.
FontLibrary::~FontLibrary() {
  finder_.reset();
  rasterizer_.reset();
}

std::expected<FaceFinder*, std::string> FontLibrary::Finder() {
  if (!finder_) {
    auto made = OpenFontModule<FaceFinder>(kFaceFinderModuleFile, kFaceFinderModuleEntry, "cannot look fonts up");
    if (!made) return std::unexpected(made.error());
    finder_ = std::move(*made);
  }
  return finder_.get();
}

std::expected<FaceRasterizer*, std::string> FontLibrary::Rasterizer() {
  if (!rasterizer_) {
    auto made = OpenFontModule<FaceRasterizer>(kFaceRasterizerModuleFile, kFaceRasterizerModuleEntry,
                                               "cannot open fonts");
    if (!made) return std::unexpected(made.error());
    rasterizer_ = std::move(*made);
  }
  return rasterizer_.get();
}

std::expected<FaceMatch, std::string> FontLibrary::Match(const FaceQuery& query) {
  auto finder = Finder();
  if (!finder) return std::unexpected(finder.error());
  return (*finder)->Match(query);
}

std::expected<std::vector<FaceMatch>, std::string> FontLibrary::Choices(const FaceQuery& query) {
  auto finder = Finder();
  if (!finder) return std::unexpected(finder.error());
  return (*finder)->Choices(query);
}

std::expected<std::unique_ptr<RasterFace>, std::string> FontLibrary::OpenFace(const FaceMatch& match,
                                                                             int pixel_size) {
  auto rasterizer = Rasterizer();
  if (!rasterizer) return std::unexpected(rasterizer.error());
  return (*rasterizer)->Open(match, pixel_size);
}

std::vector<FileStamp> FontLibrary::ConfigurationStamps() {
  std::vector<FileStamp> stamps = finder_ ? finder_->ConfigurationStamps() : std::vector<FileStamp>{};
  // Another FreeType may hint the letters to other widths and shapes.
  if (auto rasterizer = Rasterizer()) {
    for (std::string& file : (*rasterizer)->LibraryFiles()) stamps.push_back(FileStamp::Of(std::move(file)));
  }
  return stamps;
}

}  // namespace runtime
