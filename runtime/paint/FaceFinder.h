// Fontconfig's look-ups behind an interface: they live in a module the fonts load on the first look-up.
//
// Fontconfig and the XML parser it pulls in are needed only when a font is
// not in the font cache (FontCache), which on most starts it is; so they are
// not linked into the runtime but into the module quindle-fontconfig.so
// (FontconfigFinder.cpp), loaded with runtime/loadable/LoadableModule.h.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/FileStamp.h"

namespace runtime {

class FaceFinder {
 public:
  virtual ~FaceFinder() = default;
  // Fontconfig's choice for a query.
  virtual std::expected<FaceMatch, std::string> Match(const FaceQuery& query) = 0;
  // Every face fontconfig would fall back to for a query, best first.
  virtual std::expected<std::vector<FaceMatch>, std::string> Choices(const FaceQuery& query) = 0;
  // Stamps of everything fontconfig's answers depend on: the configuration
  // files it loaded and their folders, the user's configuration files
  // (existing or not), the font folders, the cache folders, and the
  // fontconfig library's own file (an upgrade may answer otherwise).
  virtual std::vector<FileStamp> ConfigurationStamps() = 0;
};

// The module's file and entry: a new FaceFinder (fontconfig is started on its
// first look-up), or null when `version` is not the module's runtime version.
inline constexpr const char* kFaceFinderModuleFile = "quindle-fontconfig.so";
inline constexpr const char* kFaceFinderModuleEntry = "quindle_open_face_finder";
using OpenFaceFinder = FaceFinder* (*)(const char* version, std::string& error);  // ModuleEntry.h

}  // namespace runtime
