// The fontconfig and FreeType modules of the runtime's fonts, each loaded on its first use.
#include "runtime/paint/FontLibrary.h"

#include <fontconfig/fontconfig.h>  // FC_VERSION only: the runtime does not link fontconfig

#include "runtime/loadable/LoadableModule.h"

namespace runtime {
namespace {

// The object a module's entry makes for this runtime's version, or why there is none.
template <typename Interface>
std::expected<Interface*, std::string> OpenModule(const char* file, const char* entry_name, const char* purpose) {
  const auto entry = LoadModuleEntry(file, entry_name);
  if (!entry) return std::unexpected(std::string(purpose) + ": " + entry.error());
  using Open = Interface* (*)(const char*);
  Interface* made = reinterpret_cast<Open>(*entry)(RuntimeVersion());
  if (made == nullptr) {
    return std::unexpected(std::string(purpose) + ": " + file + " is not of runtime version " + RuntimeVersion());
  }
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
    auto made = OpenModule<FaceFinder>(kFaceFinderModuleFile, kFaceFinderModuleEntry, "cannot look fonts up");
    if (!made) return std::unexpected(made.error());
    finder_.reset(*made);
  }
  return finder_.get();
}

std::expected<FaceRasterizer*, std::string> FontLibrary::Rasterizer() {
  if (!rasterizer_) {
    auto made = OpenModule<FaceRasterizer>(kFaceRasterizerModuleFile, kFaceRasterizerModuleEntry,
                                           "cannot open fonts");
    if (!made) return std::unexpected(made.error());
    rasterizer_.reset(*made);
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
