// The runtime's cache files: where they live, reading one (or any regular file) as untrusted input, and replacing one whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// $XDG_CACHE_HOME/quindle/<name>, or $HOME/.cache/quindle/<name> when that
// variable is unset or relative; none when neither gives an absolute folder.
std::optional<std::string> CacheFilePath(std::string_view name);

// What reading a cache file found.
struct CacheFileRead {
  enum class State {
    Absent,  // no file: one may be written
    Read,    // a regular file (its bytes, or nothing when over the size limit)
    Foreign  // something else in its place, or a file that cannot be opened: not to be replaced
  };
  State state = State::Absent;
  std::string bytes;
};

// Reads a regular file of at most `max_bytes`: opening does not wait (for a
// pipe's writer), and the type is checked before anything is read. A larger
// file reads as no bytes; the file's size bounds what is allocated, so an
// absurd file costs nothing. A link is followed only when asked.
enum class Links { Follow, Refuse };
CacheFileRead ReadRegularFile(const std::string& file, std::size_t max_bytes, Links links);

// A cache file is read so, not following a link.
inline CacheFileRead ReadCacheFile(const std::string& file, std::size_t max_bytes) {
  return ReadRegularFile(file, max_bytes, Links::Refuse);
}

enum class CacheWrite { Yes, NoSpace, No };

// Writes `bytes` to a temporary file beside `file` and renames it over it, so
// that a reader never sees half of it; the file is untouched unless all of it
// was written. The folders above it are made as needed; something other than
// a regular file in its place is left alone. Temporary files that a writer
// that died left (older than a minute) are removed first.
CacheWrite ReplaceCacheFile(const std::string& file, std::string_view bytes);

}  // namespace runtime
