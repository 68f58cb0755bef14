// The fontconfig module: face look-ups, fontconfig started on the first one.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include <fontconfig/fontconfig.h>

#include "runtime/loadable/ModuleEntry.h"
#include "runtime/paint/FaceFinder.h"
#include "runtime/paint/Windows1252.h"


namespace runtime {
namespace {

// The language the runtime's text is in, whatever the locale: the runtime
// draws Windows-1252 text, whose languages are Western European, and a
// window must look the same under every locale. Fontconfig adds the
// locale's languages to every pattern (the configuration's rules then
// prefer, for example, a Chinese face for "sans-serif"); it takes them from
// FC_LANG before the locale variables, once per process.
constexpr const char* kTextLanguage = "en";

// FC_LANG set to the text's language while fontconfig reads it, and put back after.
class TextLanguage {
 public:
  TextLanguage() {
    if (const char* old = std::getenv("FC_LANG")) old_ = old;
    setenv("FC_LANG", kTextLanguage, 1);
  }
  ~TextLanguage() {
    if (old_) {
      setenv("FC_LANG", old_->c_str(), 1);
    } else {
      unsetenv("FC_LANG");
    }
  }
  TextLanguage(const TextLanguage&) = delete;
  TextLanguage& operator=(const TextLanguage&) = delete;

 private:
  std::optional<std::string> old_;
};

// Fontconfig's objects, freed with their owners: a C++ allocation that
// fails while one is held unwinds past it (run-time error 536) and must not
// leak it.
struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct StrListFree {
  void operator()(FcStrList* list) const { FcStrListDone(list); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;
using FontSet = std::unique_ptr<FcFontSet, FontSetFree>;
using StrList = std::unique_ptr<FcStrList, StrListFree>;

// The printable characters of the runtime's code page: every character a window can draw.
FcCharSet* CodePageCharacters() {
  FcCharSet* characters = FcCharSetCreate();
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const char32_t code = Windows1252ToUnicode(static_cast<unsigned char>(byte));
    // Controls (DEL, the code page's unassigned bytes, which map to C1 controls) draw nothing.
    if (code == 0x7F || (code >= 0x80 && code <= 0x9F)) continue;
    FcCharSetAddChar(characters, code);
  }
  return characters;
}

// How many of `wanted` a face (a font set's pattern) has.
FcChar32 Coverage(FcPattern* face, const FcCharSet* wanted) {
  FcCharSet* has = nullptr;
  if (FcPatternGetCharSet(face, FC_CHARSET, 0, &has) != FcResultMatch) return 0;
  return FcCharSetIntersectCount(wanted, has);
}

// The face that a matched (render-prepared) pattern names; false without a file.
bool ToMatch(FcPattern* pattern, bool italic, FaceMatch& match) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return false;
  match.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(pattern, FC_INDEX, 0, &match.index);
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
    match.family = reinterpret_cast<const char*>(family);
  }
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) match.embolden = embolden == FcTrue;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  match.oblique = italic && slant == FC_SLANT_ROMAN;
  return true;
}

// Adds the strings of a fontconfig list, with each one's folder when `folders`.
void AddPaths(FcStrList* strings, std::set<std::string>& paths, bool folders) {
  const StrList list(strings);
  if (!list) return;
  while (FcChar8* path = FcStrListNext(list.get())) {
    std::string text = reinterpret_cast<const char*>(path);
    if (folders) paths.insert(std::filesystem::path(text).parent_path().string());
    paths.insert(std::move(text));
  }
}

class FontconfigFinder final : public FaceFinder {
 public:
  FontconfigFinder() = default;
  ~FontconfigFinder() override {
    // No FcFini: fontconfig's caches belong to the process, and another
    // library in it (the window decorations' text on Wayland) may still use
    // them; FcFini would pull them from under it and fails an assertion.
    if (config_ != nullptr) FcConfigDestroy(config_);
    if (characters_ != nullptr) FcCharSetDestroy(characters_);
  }
  FontconfigFinder(const FontconfigFinder&) = delete;
  FontconfigFinder& operator=(const FontconfigFinder&) = delete;

  std::expected<FaceMatch, std::string> Match(const FaceQuery& query) override;
  std::expected<std::vector<FaceMatch>, std::string> Choices(const FaceQuery& query) override;
  std::vector<FileStamp> ConfigurationStamps() override;

 private:
  std::expected<FcConfig*, std::string> Config();
  Pattern Query(const FaceQuery& query);
  Pattern Covering(FcPattern* pattern, Pattern matched);

  FcConfig* config_ = nullptr;
  FcCharSet* characters_ = nullptr;  // CodePageCharacters(), made with the configuration
  // One look-up per face name, weight and slant (the pattern carries no size).
  std::map<std::tuple<std::string, int, bool>, FaceMatch> matches_;
};

std::expected<FcConfig*, std::string> FontconfigFinder::Config() {
  if (config_ == nullptr) {
    const TextLanguage language;
    config_ = FcInitLoadConfigAndFonts();
    if (config_ == nullptr) return std::unexpected("cannot load the fontconfig configuration");
    characters_ = CodePageCharacters();
  }
  return config_;
}

Pattern FontconfigFinder::Query(const FaceQuery& query) {
  const TextLanguage language;
  Pattern owned(FcPatternCreate());
  FcPattern* pattern = owned.get();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(kTextLanguage));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(query.weight));
  FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return owned;
}

std::expected<FaceMatch, std::string> FontconfigFinder::Match(const FaceQuery& query) {
  auto key = std::make_tuple(query.face, query.weight, query.italic);
  if (auto found = matches_.find(key); found != matches_.end()) return found->second;
  auto config = Config();
  if (!config) return std::unexpected(config.error());

  Pattern pattern = Query(query);
  FcResult result = FcResultNoMatch;
  Pattern matched(FcFontMatch(config_, pattern.get(), &result));
  if (matched) matched = Covering(pattern.get(), std::move(matched));
  pattern.reset();
  if (!matched) return std::unexpected("no font matches \"" + query.face + "\"");
  FaceMatch match;
  const bool has_file = ToMatch(matched.get(), query.italic, match);
  matched.reset();
  if (!has_file) return std::unexpected("the font found for \"" + query.face + "\" has no file");
  matches_.emplace(std::move(key), match);
  return match;
}

// The first match when it has every character a window can draw; else the
// first of fontconfig's other faces that has them all, or failing that the
// one with the most of them (a face without Latin letters draws boxes).
Pattern FontconfigFinder::Covering(FcPattern* pattern, Pattern matched) {
  const FcChar32 wanted = FcCharSetCount(characters_);
  FcChar32 best_coverage = Coverage(matched.get(), characters_);
  if (best_coverage == wanted) return matched;
  FcResult result = FcResultNoMatch;
  const FontSet sorted(FcFontSort(config_, pattern, FcFalse, nullptr, &result));
  FcPattern* best = nullptr;
  for (int i = 0; sorted != nullptr && i < sorted->nfont && best_coverage < wanted; ++i) {
    const FcChar32 coverage = Coverage(sorted->fonts[i], characters_);
    if (coverage > best_coverage) {
      best_coverage = coverage;
      best = sorted->fonts[i];
    }
  }
  if (best != nullptr) {
    // Prepared as FcFontMatch prepares its answer, so the synthesis flags are the same.
    if (Pattern prepared{FcFontRenderPrepare(config_, pattern, best)}) matched = std::move(prepared);
  }
  return matched;
}

std::expected<std::vector<FaceMatch>, std::string> FontconfigFinder::Choices(const FaceQuery& query) {
  auto config = Config();
  if (!config) return std::unexpected(config.error());
  const Pattern pattern = Query(query);
  FcResult result = FcResultNoMatch;
  const FontSet sorted(FcFontSort(config_, pattern.get(), FcTrue, nullptr, &result));
  std::vector<FaceMatch> choices;
  // The faces with every character first, each group in fontconfig's order.
  std::vector<FcPattern*> order;
  for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) order.push_back(sorted->fonts[i]);
  const FcChar32 wanted = FcCharSetCount(characters_);
  std::stable_partition(order.begin(), order.end(),
                        [&](FcPattern* face) { return Coverage(face, characters_) == wanted; });
  for (FcPattern* face : order) {
    // Prepared as FcFontMatch prepares its answer, so the synthesis flags are the same.
    const Pattern prepared(FcFontRenderPrepare(config_, pattern.get(), face));
    if (!prepared) continue;
    FaceMatch match;
    if (ToMatch(prepared.get(), query.italic, match)) choices.push_back(std::move(match));
  }
  return choices;
}

std::vector<FileStamp> FontconfigFinder::ConfigurationStamps() {
  std::set<std::string> paths;
  if (config_ != nullptr) {
    AddPaths(FcConfigGetConfigFiles(config_), paths, true);
    AddPaths(FcConfigGetConfigDirs(config_), paths, false);
    AddPaths(FcConfigGetFontDirs(config_), paths, false);
    AddPaths(FcConfigGetCacheDirs(config_), paths, false);
  }
  // The user's configuration, which a first fonts.conf or conf.d would start.
  std::filesystem::path config_home;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    config_home = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    config_home = std::filesystem::path(home) / ".config";
    paths.insert((std::filesystem::path(home) / ".fonts.conf").string());
    paths.insert((std::filesystem::path(home) / ".fonts.conf.d").string());
  }
  if (!config_home.empty()) {
    paths.insert((config_home / "fontconfig").string());
    paths.insert((config_home / "fontconfig" / "fonts.conf").string());
    paths.insert((config_home / "fontconfig" / "conf.d").string());
  }
  // The library itself, by the file it was loaded from.
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(&FcGetVersion), &library) != 0 && library.dli_fname != nullptr) {
    paths.insert(library.dli_fname);
  }
  paths.erase("");
  std::vector<FileStamp> stamps;
  stamps.reserve(paths.size());
  for (const std::string& path : paths) stamps.push_back(FileStamp::Of(path));
  return stamps;
}

}  // namespace
}  // namespace runtime

// The module's entry: see FaceFinder.h.
QUINDLE_MODULE_ENTRY runtime::FaceFinder* quindle_open_face_finder(const char* version, std::string& error) {
  if (!runtime::AcceptRuntimeVersion(runtime::kFaceFinderModuleFile, version, error)) return nullptr;
  return new runtime::FontconfigFinder();
}
