// The runtime's pictures: PNG data decoded through the picture cache, or through the PNG module when the cache lacks them.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runtime/paint/Bitmap.h"
#include "runtime/picture/PictureCache.h"
#include "runtime/picture/PictureDecoder.h"

namespace runtime {

// The picture cache is read on the first picture. A picture found there
// needs no decoder; one that is not is decoded by the PNG module
// (quindle-png.so, loaded on the first such picture) and kept, to be written
// to the file after the frame that showed it (the runtime's context calls
// WriteBack once it has painted, as it does for the fonts) and when the
// pictures go. Data the decoder refuses are not kept: they are offered to the
// decoder again each time.
class Pictures {
 public:
  // With the picture cache in its default place ($XDG_CACHE_HOME/quindle/pictures).
  Pictures();
  // With the picture cache in `cache_file`; none keeps no cache.
  explicit Pictures(std::optional<std::string> cache_file);
  ~Pictures();
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // $XDG_CACHE_HOME/quindle/pictures, or $HOME/.cache/quindle/pictures; none without either variable.
  static std::optional<std::string> DefaultFile();

  // The picture that PNG data hold; the error says why there is none (the
  // data were refused, the module could not be had, no memory).
  std::expected<Bitmap, std::string> DecodePng(std::span<const std::byte> data);
  // Whether the PNG module has been loaded (a picture was not in the cache).
  bool DecoderLoaded() const { return decoder_ != nullptr; }
  // Writes the picture cache if a picture was decoded since it was last
  // written. Cheap when none was.
  void WriteBack();

 private:
  std::expected<PictureDecoder*, std::string> Decoder();

  std::optional<std::string> cache_file_;
  std::optional<PictureCache> cache_;  // read on the first picture
  std::unique_ptr<PictureDecoder> decoder_;
};

}  // namespace runtime
