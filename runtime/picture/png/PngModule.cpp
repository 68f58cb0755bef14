// The PNG module: the runtime's PNG decoder (PngDecoder.cpp, over libpng) behind PictureDecoder.
#include <string>

#include "runtime/loadable/ModuleEntry.h"
#include "runtime/picture/PictureDecoder.h"
#include "runtime/picture/PngDecoder.h"

namespace runtime {
namespace {

class LibpngDecoder final : public PictureDecoder {
 public:
  std::expected<Bitmap, std::string> DecodePng(std::span<const std::byte> data) override {
    return runtime::DecodePng(data);
  }
};

}  // namespace
}  // namespace runtime

QUINDLE_MODULE_ENTRY runtime::PictureDecoder* quindle_open_picture_decoder(const char* version, std::string& error) {
  if (!runtime::AcceptRuntimeVersion(runtime::kPictureDecoderModuleFile, version, error)) return nullptr;
  return new runtime::LibpngDecoder();
}
