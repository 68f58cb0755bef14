// A file's or directory's modification time and size.
#include "runtime/paint/FileStamp.h"

#include <sys/stat.h>

namespace runtime {

FileStamp FileStamp::Of(std::string path) {
  FileStamp stamp;
  stamp.path = std::move(path);
  struct stat status {};
  if (stat(stamp.path.c_str(), &status) != 0) return stamp;
  stamp.exists = true;
  stamp.modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
  stamp.size = static_cast<std::int64_t>(status.st_size);
  return stamp;
}

}  // namespace runtime
