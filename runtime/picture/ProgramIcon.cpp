// The program's icon: a PNG resource of the executable under a fixed name.
#include "runtime/picture/ProgramIcon.h"

#include "runtime/picture/PictureLoader.h"

namespace runtime {

std::optional<Bitmap> LoadProgramIcon(Pictures& pictures, const ModuleList& modules) {
  if (modules.Modules().empty()) return std::nullopt;
  const Resource* resource = FindResource(modules.Modules().front(), kPictureResourceType, kProgramIconName);
  if (resource == nullptr) return std::nullopt;
  // Decoding goes through the given Pictures. A failed decode, an empty bitmap, or a side above
  // kMaxProgramIconSide (for example 257 pixels wide) all give nothing.
  auto icon = pictures.DecodePng(resource->bytes);
  if (!icon || icon->IsEmpty() || icon->Width() > kMaxProgramIconSide || icon->Height() > kMaxProgramIconSide) {
    return std::nullopt;
  }
  return std::move(*icon);
}

std::optional<Bitmap> LoadProgramIcon(const ModuleList& modules) {
  // This Pictures lives only for this call, so nothing decoded here is kept after it.
  Pictures uncached(std::nullopt);
  return LoadProgramIcon(uncached, modules);
}

}  // namespace runtime
