// The program's icon: a PNG resource of the executable under a fixed name.
#include "runtime/picture/ProgramIcon.h"

#include "runtime/picture/PictureLoader.h"
#include "runtime/picture/PngDecoder.h"

namespace runtime {

std::optional<Bitmap> LoadProgramIcon(const ModuleList& modules) {
  if (modules.Modules().empty()) return std::nullopt;
  const Resource* resource = FindResource(modules.Modules().front(), kPictureResourceType, kProgramIconName);
  if (resource == nullptr) return std::nullopt;
  auto icon = DecodePng(resource->bytes);
  if (!icon || icon->IsEmpty() || icon->Width() > kMaxProgramIconSide || icon->Height() > kMaxProgramIconSide) {
    return std::nullopt;
  }
  return std::move(*icon);
}

}  // namespace runtime
