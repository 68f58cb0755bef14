// The font cache: fontconfig's answers, and what FreeType gives of each face, kept in a file while nothing they depend on has changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/paint/CacheFile.h"
#include "runtime/paint/FaceMatch.h"
#include "runtime/paint/FileStamp.h"
#include "runtime/paint/Glyph.h"

namespace runtime {

// Starting fontconfig (parsing its configuration, opening its caches) costs
// more than the rest of the start-up together, and its answer for the
// program's font rarely changes. The cache keeps the answers with stamps of
// everything that could change them: the configuration files and
// directories, the font and cache directories (given by whoever asked
// fontconfig), each answer's font file, fontconfig's version and the
// environment variables it reads. One changed stamp and the whole file is
// ignored; a changed font file loses its own answer. With each answer it
// keeps what FreeType gives of that face at the query's size (SizedFace):
// the metrics, the advance of every character and the glyphs drawn with it,
// so that a start with the cache neither loads FreeType nor opens the font
// file. FreeType's library and its module are among the stamps.
//
// The file is text, one record a line, fields separated by tabs:
//   quindle-fonts 4 <tab> version <tab> environment
//   S <tab> exists <tab> modified_ns <tab> size <tab> path
//   E <tab> face points weight italic dpi <tab> file index family embolden oblique
//     <tab> the file's stamp (exists modified_ns size path)
//   M <tab> ascent descent underline (offset thickness) strikeout (offset thickness)
//     average width <tab> the 256 advances          (the E before it: its face)
//   G <tab> byte advance left top width height <tab> coverage in hex, row by row
//                                                   (one per glyph, after the M)
//   end <tab> CRC-32 of every line before, 8 hex digits   (the last line)
// It is read defensively, as input from anyone: every number is bounded, a
// glyph's coverage is exactly width * height bytes and its advance the one
// its M gives; anything malformed or too large and the whole file is
// ignored, as is one whose checksum does not match (a changed byte would
// draw wrong text on every start); the next answer rewrites it. It is
// written to a temporary file beside it, then renamed over it, so a reader
// never sees half of it; temporary files that a killed writer left are
// removed by the next writer, and a write that finds no room leaves the old
// file as it was (and tries the answers without their glyphs). Only a
// regular file is read or replaced. Without a file (no cache directory) the
// cache keeps nothing.
class FontCache {
 public:
  // What the answers depend on besides the stamped files.
  struct Setting {
    int version = 0;          // fontconfig's library version
    std::string environment;  // the variables fontconfig's configuration reads
    friend bool operator==(const Setting&, const Setting&) = default;
  };
  // The variables that change where fontconfig looks (its file, path and
  // sysroot, the home and XDG folders), the locale it reads its default
  // languages from, and the program's name, which its rules may test.
  static std::string Environment();
  // $XDG_CACHE_HOME/quindle/fonts, or $HOME/.cache/quindle/fonts; none without either variable.
  static std::optional<std::string> DefaultFile();

  FontCache(std::optional<std::string> file, Setting setting);

  // Reads the file; it keeps its answers only when it is well formed, was
  // written under this setting and every configuration stamp is current.
  void Load();
  // The answer for a query, while its font file is unchanged.
  std::optional<FaceMatch> Find(const FaceQuery& query) const;
  // The face kept with that answer; none when not known.
  std::optional<SizedFace> Face(const FaceQuery& query) const;
  // Keeps an answer (and the face it opens at the query's size, when known)
  // with the stamps of the configuration that gave it and writes the file;
  // false (and nothing written) when it cannot be. Glyphs too large to keep
  // are left out; a face out of bounds is not kept.
  bool Store(const FaceQuery& query, const FaceMatch& match, std::vector<FileStamp> configuration,
             std::optional<SizedFace> face = {});
  // Adds to the current answer for the query, when it is `match`, what
  // `face` has and it lacks: the face when it has none, glyphs it does not
  // hold. True when that changed anything, which WriteBack then writes.
  bool Keep(const FaceQuery& query, const FaceMatch& match, const SizedFace& face);
  // Writes the file if Keep changed anything since it was last written;
  // false when there was something to write and it could not be.
  bool WriteBack();

 private:
  struct Entry {
    FaceQuery query;
    FaceMatch match;
    FileStamp font;
    std::optional<SizedFace> face;
  };
  Entry* Current(const FaceQuery& query);
  const Entry* Current(const FaceQuery& query) const;
  enum class Glyphs { Kept, Dropped };
  using Written = CacheWrite;
  std::string Serialise(Glyphs glyphs) const;
  bool Parse(const std::string& text);
  // Serialises and writes, dropping glyphs (the oldest entries' first), then
  // the oldest entries, while the text is over the size limit.
  bool Save();
  // Writes a temporary file beside the file and renames it over it; the
  // file is untouched unless all of it was written.
  Written Write(const std::string& text) const;

  std::optional<std::string> file_;
  Setting setting_;
  std::vector<FileStamp> configuration_;
  std::vector<Entry> entries_;  // oldest first
  bool changed_ = false;        // by Keep, since the file was last written
  bool writable_ = true;        // false when Load found something other than a regular file
};

}  // namespace runtime
