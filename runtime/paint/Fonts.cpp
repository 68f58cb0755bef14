// The runtime's fonts, found through the font cache or fontconfig, measured, and shared by request and DPI.
#include "runtime/paint/Fonts.h"

#include "runtime/paint/FontLibrary.h"

namespace runtime {
namespace {

// How many of fontconfig's other faces are tried when its first cannot be measured.
constexpr int kMaxFallbacks = 16;

}  // namespace

Fonts::Fonts() : Fonts(FontCache::DefaultFile()) {}

Fonts::Fonts(std::optional<std::string> cache_file) : cache_file_(std::move(cache_file)) {}

// The fonts go first: each holds the library, which shuts down after the last.
Fonts::~Fonts() {
  WriteBack();
  open_.clear();
}

bool Fonts::FontconfigStarted() const { return library_ && library_->FontconfigStarted(); }
bool Fonts::FreeTypeStarted() const { return library_ && library_->FreeTypeStarted(); }

void Fonts::WriteBack() {
  if (!cache_) return;
  for (const auto& [key, font] : open_) {
    // A font that never opened its face rendered nothing the cache lacks,
    // and one that has rendered nothing since it was last kept adds nothing.
    if (!font->FaceOpened()) continue;
    const auto [kept, first] = kept_renders_.try_emplace(key, font->Renders());
    if (!first && kept->second == font->Renders()) continue;
    kept->second = font->Renders();
    const FontRequest& request = font->Request();
    cache_->Keep({request.face, request.points, request.weight, request.italic, font->Dpi()}, font->Source(),
                 font->Measured());
  }
  // A cache that cannot be written is simply not used.
  cache_->WriteBack();
}

std::expected<std::shared_ptr<const Font>, std::string> Fonts::Open(const FontRequest& request, int dpi) {
  Key key{request.face, request.points, request.weight, request.italic, request.underline, request.strikeout, dpi};
  if (auto found = open_.find(key); found != open_.end()) return found->second;
  if (auto valid = Font::CheckRequest(request, dpi); !valid) return std::unexpected(valid.error());
  if (!library_) library_ = std::make_shared<FontLibrary>();
  auto font = Find(request, dpi);
  if (font) open_.emplace(std::move(key), *font);
  return font;
}

std::expected<std::shared_ptr<const Font>, std::string> Fonts::Find(const FontRequest& request, int dpi) {
  const FaceQuery query{request.face, request.points, request.weight, request.italic, dpi};
  if (!cache_) {
    cache_.emplace(cache_file_, FontCache::Setting{FontLibrary::FontconfigVersion(), FontCache::Environment()});
    cache_->Load();
  }
  // Whether a face failed to open (no descriptor or memory left, a read
  // error): what is chosen instead then serves this run, but is not stored,
  // for the next start may open the face that failed.
  bool failed_to_open = false;
  if (auto cached = cache_->Find(query)) {
    const std::optional<SizedFace> face = cache_->Face(query);
    if (auto font = OpenMeasurable(request, dpi, *cached, face ? &*face : nullptr, &failed_to_open)) return font;
  }

  auto match = library_->Match(query);
  if (!match) return std::unexpected(match.error());
  auto font = OpenMeasurable(request, dpi, *match, nullptr, &failed_to_open);
  if (!font) {
    // The error told is the first face's; a fallback that works hides it.
    const auto choices = library_->Choices(query);
    int tried = 0;
    for (std::size_t i = 0; choices && i < choices->size() && tried < kMaxFallbacks && !font; ++i) {
      const FaceMatch& choice = (*choices)[i];
      if (choice.file == match->file && choice.index == match->index) continue;
      ++tried;
      if (auto fallback = OpenMeasurable(request, dpi, choice, nullptr, &failed_to_open)) font = std::move(fallback);
    }
  }
  // A cache that cannot be written is simply not used.
  if (font && !failed_to_open) {
    cache_->Store(query, (*font)->Source(), library_->ConfigurationStamps(), (*font)->Measured());
  }
  return font;
}

std::expected<std::shared_ptr<const Font>, std::string> Fonts::OpenMeasurable(const FontRequest& request, int dpi,
                                                                              const FaceMatch& match,
                                                                              const SizedFace* cached,
                                                                              bool* failed_to_open) {
  auto font = Font::Open(library_, request, dpi, match, cached);
  if (!font) {
    if (failed_to_open != nullptr) *failed_to_open = true;
    return font;
  }
  const char* lack = nullptr;
  if ((*font)->Height() <= 0) {
    lack = "no height";
  } else if ((*font)->AverageCharWidth() <= 0) {
    lack = "letters of no width";
  }
  if (lack == nullptr) return font;
  return std::unexpected("the font \"" + request.face + "\" (" + match.file + ") cannot be measured: it has " + lack);
}

}  // namespace runtime
