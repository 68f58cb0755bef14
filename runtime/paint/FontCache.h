// The font resolution cache: fontconfig's answers kept in a file while nothing they depend on has changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/FileStamp.h"

namespace runtime {

// Starting fontconfig (parsing its configuration, opening its caches) costs
// more than the rest of the start-up together, and its answer for the
// program's font rarely changes. The cache keeps the answers with stamps of
// everything that could change them: the configuration files and
// directories, the font and cache directories (given by whoever asked
// fontconfig), each answer's font file, fontconfig's version and the
// environment variables it reads. One changed stamp and the whole file is
// ignored; a changed font file loses its own answer. With each answer it
// keeps the font's average character width, which would otherwise take 52
// glyphs loaded and hinted (the FreeType library is among the stamps).
//
// The file is text, one record a line, fields separated by tabs:
//   quindle-fonts 1 <tab> version <tab> environment
//   S <tab> exists <tab> modified_ns <tab> size <tab> path
//   E <tab> face points weight italic dpi <tab> file index family embolden oblique
//     <tab> average character width (0: not known) <tab> the file's stamp
// It is read defensively: anything malformed or too large and it is ignored.
// It is written to a temporary file beside it, then renamed over it, so a
// reader never sees half of it. Without a file (no cache directory) the
// cache keeps nothing.
class FontCache {
 public:
  // What the answers depend on besides the stamped files.
  struct Setting {
    int version = 0;          // fontconfig's library version
    std::string environment;  // the variables fontconfig's configuration reads
    friend bool operator==(const Setting&, const Setting&) = default;
  };
  // The variables that change where fontconfig looks (its file, path and sysroot, the home and XDG folders).
  static std::string Environment();
  // $XDG_CACHE_HOME/quindle/fonts, or $HOME/.cache/quindle/fonts; none without either variable.
  static std::optional<std::filesystem::path> DefaultFile();

  FontCache(std::optional<std::filesystem::path> file, Setting setting);

  // Reads the file; it keeps its answers only when it is well formed, was
  // written under this setting and every configuration stamp is current.
  void Load();
  // The answer for a query, while its font file is unchanged.
  std::optional<FaceMatch> Find(const FaceQuery& query) const;
  // The average character width kept with that answer; none when not known.
  std::optional<int> AverageWidth(const FaceQuery& query) const;
  // Keeps an answer (and the average character width of the font it opens,
  // when known) with the stamps of the configuration that gave it and writes
  // the file; false (and nothing written) when it cannot be.
  bool Store(const FaceQuery& query, const FaceMatch& match, std::vector<FileStamp> configuration,
             int average_width = 0);

 private:
  struct Entry {
    FaceQuery query;
    FaceMatch match;
    FileStamp font;
    int average_width = 0;
  };
  const Entry* Current(const FaceQuery& query) const;
  std::string Serialise() const;
  bool Parse(const std::string& text);
  bool Write(const std::string& text) const;

  std::optional<std::filesystem::path> file_;
  Setting setting_;
  std::vector<FileStamp> configuration_;
  std::vector<Entry> entries_;
};

}  // namespace runtime
