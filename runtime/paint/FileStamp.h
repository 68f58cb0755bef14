// A file's or directory's modification time and size, as fontconfig compares them for its own caches.
#pragma once

#include <cstdint>
#include <string>

namespace runtime {

// A path as stat saw it. A path that does not exist has a stamp too, so that
// creating it (a user's first font configuration, say) changes the stamp.
struct FileStamp {
  std::string path;
  bool exists = false;
  std::int64_t modified_ns = 0;  // st_mtim in nanoseconds
  std::int64_t size = 0;

  static FileStamp Of(std::string path);
  // True while the path is as it was when stamped.
  bool Current() const { return Of(path) == *this; }
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace runtime
