// FreeType for the runtime's fonts, and the fontconfig module loaded on the first look-up.
#include "runtime/paint/FontLibrary.h"

#include <dlfcn.h>

#include <fontconfig/fontconfig.h>  // FC_VERSION only: the runtime does not link fontconfig

#include "runtime/loadable/LoadableModule.h"

namespace runtime {

std::expected<std::shared_ptr<FontLibrary>, std::string> FontLibrary::Start() {
  FT_Library freetype = nullptr;
  if (FT_Init_FreeType(&freetype) != 0) return std::unexpected("cannot start FreeType");
  return std::shared_ptr<FontLibrary>(new FontLibrary(freetype));
}

int FontLibrary::FontconfigVersion() { return FC_VERSION; }

FontLibrary::~FontLibrary() {
  finder_.reset();
  FT_Done_FreeType(freetype_);
}

std::expected<FaceFinder*, std::string> FontLibrary::Finder() {
  if (finder_) return finder_.get();
  const auto entry = LoadModuleEntry(kFaceFinderModuleFile, kFaceFinderModuleEntry);
  if (!entry) return std::unexpected("cannot look fonts up: " + entry.error());
  finder_.reset(reinterpret_cast<OpenFaceFinder>(*entry)(RuntimeVersion()));
  if (!finder_) {
    return std::unexpected(std::string("cannot look fonts up: ") + kFaceFinderModuleFile +
                           " is not of runtime version " + RuntimeVersion());
  }
  return finder_.get();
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

std::vector<FileStamp> FontLibrary::ConfigurationStamps() {
  std::vector<FileStamp> stamps = finder_ ? finder_->ConfigurationStamps() : std::vector<FileStamp>{};
  // FreeType's own file: another version may hint the letters to other widths.
  Dl_info freetype{};
  if (dladdr(reinterpret_cast<void*>(&FT_Init_FreeType), &freetype) != 0 && freetype.dli_fname != nullptr) {
    stamps.push_back(FileStamp::Of(freetype.dli_fname));
  }
  return stamps;
}

}  // namespace runtime
