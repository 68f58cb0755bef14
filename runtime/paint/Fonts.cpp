// The runtime's fonts, shared by request and DPI.
#include "runtime/paint/Fonts.h"

#include "runtime/paint/FontLibrary.h"

namespace runtime {

Fonts::Fonts() = default;

// The fonts go first: each holds the library, which shuts down after the last.
Fonts::~Fonts() { open_.clear(); }

std::expected<std::shared_ptr<const Font>, std::string> Fonts::Open(const FontRequest& request, int dpi) {
  Key key{request.face, request.points, request.weight, request.italic, request.underline, request.strikeout, dpi};
  if (auto found = open_.find(key); found != open_.end()) return found->second;
  if (!library_) {
    auto started = FontLibrary::Start();
    if (!started) return std::unexpected(started.error());
    library_ = std::move(*started);
  }
  auto font = Font::Open(library_, request, dpi);
  if (font) open_.emplace(std::move(key), *font);
  return font;
}

}  // namespace runtime
