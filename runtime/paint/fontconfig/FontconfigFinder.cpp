// The fontconfig module: face look-ups, fontconfig started on the first one.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include <fontconfig/fontconfig.h>

#include "runtime/loadable/ModuleEntry.h"
#include "runtime/paint/FaceFinder.h"


namespace runtime {
namespace {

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
void AddPaths(FcStrList* list, std::set<std::string>& paths, bool folders) {
  if (list == nullptr) return;
  while (FcChar8* path = FcStrListNext(list)) {
    std::string text = reinterpret_cast<const char*>(path);
    if (folders) paths.insert(std::filesystem::path(text).parent_path().string());
    paths.insert(std::move(text));
  }
  FcStrListDone(list);
}

class FontconfigFinder final : public FaceFinder {
 public:
  FontconfigFinder() = default;
  ~FontconfigFinder() override {
    // No FcFini: fontconfig's caches belong to the process, and another
    // library in it (the window decorations' text on Wayland) may still use
    // them; FcFini would pull them from under it and fails an assertion.
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  FontconfigFinder(const FontconfigFinder&) = delete;
  FontconfigFinder& operator=(const FontconfigFinder&) = delete;

  std::expected<FaceMatch, std::string> Match(const FaceQuery& query) override;
  std::expected<std::vector<FaceMatch>, std::string> Choices(const FaceQuery& query) override;
  std::vector<FileStamp> ConfigurationStamps() override;

 private:
  std::expected<FcConfig*, std::string> Config();
  FcPattern* Pattern(const FaceQuery& query);

  FcConfig* config_ = nullptr;
  // One look-up per face name, weight and slant (the pattern carries no size).
  std::map<std::tuple<std::string, int, bool>, FaceMatch> matches_;
};

std::expected<FcConfig*, std::string> FontconfigFinder::Config() {
  if (config_ == nullptr) {
    config_ = FcInitLoadConfigAndFonts();
    if (config_ == nullptr) return std::unexpected("cannot load the fontconfig configuration");
  }
  return config_;
}

FcPattern* FontconfigFinder::Pattern(const FaceQuery& query) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(query.weight));
  FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

std::expected<FaceMatch, std::string> FontconfigFinder::Match(const FaceQuery& query) {
  auto key = std::make_tuple(query.face, query.weight, query.italic);
  if (auto found = matches_.find(key); found != matches_.end()) return found->second;
  auto config = Config();
  if (!config) return std::unexpected(config.error());

  FcPattern* pattern = Pattern(query);
  FcResult result = FcResultNoMatch;
  FcPattern* matched = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (matched == nullptr) return std::unexpected("no font matches \"" + query.face + "\"");
  FaceMatch match;
  const bool has_file = ToMatch(matched, query.italic, match);
  FcPatternDestroy(matched);
  if (!has_file) return std::unexpected("the font found for \"" + query.face + "\" has no file");
  matches_.emplace(std::move(key), match);
  return match;
}

std::expected<std::vector<FaceMatch>, std::string> FontconfigFinder::Choices(const FaceQuery& query) {
  auto config = Config();
  if (!config) return std::unexpected(config.error());
  FcPattern* pattern = Pattern(query);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
  std::vector<FaceMatch> choices;
  for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
    // Prepared as FcFontMatch prepares its answer, so the synthesis flags are the same.
    FcPattern* prepared = FcFontRenderPrepare(config_, pattern, sorted->fonts[i]);
    if (prepared == nullptr) continue;
    FaceMatch match;
    if (ToMatch(prepared, query.italic, match)) choices.push_back(std::move(match));
    FcPatternDestroy(prepared);
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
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
