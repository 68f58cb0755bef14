// The image name rules: decoder by extension, resource name, search order.
#include "runtime/picture/PictureLoader.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "runtime/module/Ascii.h"
#include "runtime/paint/CacheFile.h"
#include "runtime/paint/Resample.h"
#include "runtime/picture/PictureDecoder.h"
#include "runtime/picture/Pictures.h"

namespace runtime {
namespace {

using Decoder = std::expected<Bitmap, std::string> (Pictures::*)(std::span<const std::byte>);

struct PictureFormat {
  std::string_view extension;
  Decoder decode;
};

constexpr PictureFormat kPictureFormats[] = {{".png", &Pictures::DecodePng}};

// The decoder for the name's extension (the text from its last "."), or null.
Decoder DecoderFor(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string_view extension = name.substr(dot);
  for (const PictureFormat& format : kPictureFormats) {
    if (EqualsIgnoringCase(format.extension, extension)) return format.decode;
  }
  return nullptr;
}

std::string ResourceNameFor(std::string_view name) {
  std::string resource = ToUpperAscii(name);
  std::ranges::replace(resource, '.', '_');
  return resource;
}

bool IsExecutable(const ModuleDescription& module, const ModuleList& modules) {
  if (modules.Modules().empty()) return false;
  const ModuleDescription& executable = modules.Modules().front();
  return &module == &executable ||
         (module.name == executable.name && module.resources.data() == executable.resources.data() &&
          module.resources.size() == executable.resources.size());
}

// The bytes of a regular file of at most kMaxPictureFileBytes (a link to
// one is followed), or nothing.
std::optional<std::string> ReadPictureFile(std::string_view name) {
  // A path cannot hold a NUL; the system would cut the name short there.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  CacheFileRead file = ReadRegularFile(std::string(name), kMaxPictureFileBytes, Links::Follow);
  if (file.state != CacheFileRead::State::Read || file.bytes.empty()) return std::nullopt;
  return std::move(file.bytes);
}

class PictureSearch {
 public:
  PictureSearch(Pictures& pictures, std::string_view file_name, Decoder decode)
      : pictures_(pictures), file_name_(file_name), decode_(decode) {}

  std::optional<Bitmap> FromResource(const Resource* resource) const {
    if (resource == nullptr) return std::nullopt;
    return Decode(resource->bytes);
  }

  // The file is read at most once: a second try in the same search would
  // find what the first found.
  std::optional<Bitmap> FromFile() {
    if (file_tried_) return std::nullopt;
    file_tried_ = true;
    std::optional<std::string> bytes = ReadPictureFile(file_name_);
    if (!bytes) return std::nullopt;
    return Decode(std::as_bytes(std::span(*bytes)));
  }

 private:
  std::optional<Bitmap> Decode(std::span<const std::byte> bytes) const {
    std::expected<Bitmap, std::string> bitmap = (pictures_.*decode_)(bytes);
    if (!bitmap) return std::nullopt;
    return std::move(*bitmap);
  }

  Pictures& pictures_;
  std::string_view file_name_;
  Decoder decode_;
  bool file_tried_ = false;
};

}  // namespace

std::optional<Bitmap> LoadPicture(Pictures& pictures, std::string_view name, const ModuleList& modules,
                                  const ModuleDescription* window_module) {
  if (name.empty() || name.size() > kMaxPictureName) return std::nullopt;
  const bool resources_first = name.front() == '~';
  std::string_view bare = resources_first ? name.substr(1) : name;
  Decoder decode = DecoderFor(bare);
  if (decode == nullptr) return std::nullopt;

  const std::string resource_name = ResourceNameFor(bare);
  PictureSearch search(pictures, bare, decode);
  if (!resources_first) {
    if (auto picture = search.FromFile()) return picture;
  }
  if (window_module != nullptr && !IsExecutable(*window_module, modules)) {
    if (auto picture = search.FromResource(FindResource(*window_module, kPictureResourceType, resource_name))) {
      return picture;
    }
    if (auto picture = search.FromFile()) return picture;
  }
  if (auto picture = search.FromResource(modules.Find(kPictureResourceType, resource_name))) return picture;
  return search.FromFile();
}

std::string PictureVersionName(std::string_view name, int factor) {
  if (factor == 1) return std::string(name);
  // Appended piece by piece: GCC 12 at -O3 warns wrongly (-Wrestrict) of "@" + std::string.
  const std::size_t dot = std::min(name.rfind('.'), name.size());
  std::string version(name.substr(0, dot));
  version += '@';
  version += std::to_string(factor);
  version += 'x';
  version += name.substr(dot);
  return version;
}

std::optional<Bitmap> LoadPicture(std::string_view name, const ModuleList& modules,
                                  const ModuleDescription* window_module) {
  Pictures uncached(std::nullopt);
  return LoadPicture(uncached, name, modules, window_module);
}

std::optional<Bitmap> LoadPictureAt(Pictures& pictures, std::string_view name, const ModuleList& modules,
                                    DeviceScale scale, const ModuleDescription* window_module) {
  if (scale.IsOne()) return LoadPicture(pictures, name, modules, window_module);
  // The versions in the order they are wanted: the scale's own (or the next
  // larger), up to the largest; then down from the next smaller to 1x.
  const int at_least = std::max(1, (scale.per120 + DeviceScale::kDenominator - 1) / DeviceScale::kDenominator);
  std::vector<int> order;
  for (int factor = at_least; factor <= kLargestPictureVersion; ++factor) order.push_back(factor);
  for (int factor = std::min(at_least, kLargestPictureVersion + 1) - 1; factor >= 1; --factor) order.push_back(factor);
  for (int factor : order) {
    std::optional<Bitmap> version = LoadPicture(pictures, PictureVersionName(name, factor), modules, window_module);
    if (!version) continue;
    // The picture's size at scale 1 is the version's over its factor; shown at the scale, each side
    // rounded to the nearest pixel and never below one.
    auto shown = [&](int side) {
      const std::int64_t scaled = (std::int64_t{side} * scale.per120 + std::int64_t{factor} * DeviceScale::kDenominator / 2) /
                                  (std::int64_t{factor} * DeviceScale::kDenominator);
      return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, kMaxPictureSide));
    };
    const Size size{shown(version->Width()), shown(version->Height())};
    if (size == version->GetSize()) return version;
    return Resample(*version, size);
  }
  return std::nullopt;
}

std::optional<Bitmap> LoadPictureAt(std::string_view name, const ModuleList& modules, DeviceScale scale,
                                    const ModuleDescription* window_module) {
  Pictures uncached(std::nullopt);
  return LoadPictureAt(uncached, name, modules, scale, window_module);
}

}  // namespace runtime
