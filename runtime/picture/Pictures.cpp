// The runtime's pictures: the picture cache first, the PNG module on a miss.
#include "runtime/picture/Pictures.h"

#include <new>

#include "runtime/loadable/LoadableModule.h"
#include "runtime/paint/CacheFile.h"

namespace runtime {

Pictures::Pictures() : Pictures(DefaultFile()) {}

Pictures::Pictures(std::optional<std::string> cache_file) : cache_file_(std::move(cache_file)) {}

Pictures::~Pictures() { WriteBack(); }

std::optional<std::string> Pictures::DefaultFile() { return CacheFilePath("pictures"); }

std::expected<PictureDecoder*, std::string> Pictures::Decoder() {
  if (!decoder_) {
    auto made = OpenModule<PictureDecoder>(kPictureDecoderModuleFile, kPictureDecoderModuleEntry);
    if (!made) return std::unexpected("cannot decode pictures: " + made.error());
    decoder_ = std::move(*made);
  }
  return decoder_.get();
}

std::expected<Bitmap, std::string> Pictures::DecodePng(std::span<const std::byte> data) {
  // Memory that runs out here leaves no picture, as a decoder that finds
  // none for the pixels does.
  try {
    std::optional<PictureCache::Key> key;
    if (cache_file_) {
      if (!cache_) {
        cache_.emplace(cache_file_);
        cache_->Load();
      }
      key = PictureCache::KeyOf(data);
      if (std::optional<Bitmap> cached = cache_->Find(*key)) return std::move(*cached);
    }
    auto decoder = Decoder();
    if (!decoder) return std::unexpected(decoder.error());
    std::expected<Bitmap, std::string> picture = (*decoder)->DecodePng(data);
    if (picture && key) {
      try {
        cache_->Keep(*key, *picture);
      } catch (const std::bad_alloc&) {
        // Shown but not kept: the next start decodes it again.
      }
    }
    return picture;
  } catch (const std::bad_alloc&) {
    return std::unexpected("no memory for the picture");
  }
}

void Pictures::WriteBack() {
  if (!cache_) return;
  try {
    // A cache that cannot be written is simply not used.
    cache_->WriteBack();
  } catch (const std::bad_alloc&) {
    // Nor is one that finds no memory for its file; the next start decodes again.
  }
}

}  // namespace runtime
