// The runtime's cache files: their place, a defensive read and an atomic replacement.
#include "runtime/paint/CacheFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace runtime {
namespace {

// A temporary file is the cache file's name, a dot and mkstemp's six
// characters; one older than this was left by a writer that died.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";
constexpr std::time_t kStaleTemporarySeconds = 60;

// Removes what writers of `file` that died left beside it: files named as
// its temporary files are, older than a minute (a younger one may be being
// written by another start).
void RemoveStaleTemporaries(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string prefix = file.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTemporarySuffix.size() - 1 || !name.starts_with(prefix)) continue;
    const std::string_view suffix = name.substr(prefix.size());
    if (!std::all_of(suffix.begin(), suffix.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        })) {
      continue;
    }
    struct stat status {};
    if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_mtime > now - kStaleTemporarySeconds) {
      continue;
    }
    unlinkat(dirfd(directory), entry->d_name, 0);
  }
  closedir(directory);
}

// Makes the folders above `file` that are missing (their mode is what the
// umask leaves of 0777); whether the one that holds it is a folder now.
bool MakeFolders(const std::string& file) {
  const std::size_t last = file.rfind('/');
  if (last == std::string::npos || last == 0) return true;
  for (std::size_t slash = file.find('/', 1); slash <= last; slash = file.find('/', slash + 1)) {
    mkdir(file.substr(0, slash).c_str(), 0777);  // fails for one that exists, as it may
  }
  struct stat status {};
  return stat(file.substr(0, last).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<std::string> CacheFilePath(std::string_view name) {
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return std::nullopt;
  }
  if (base.back() != '/') base += '/';
  base += "quindle/";
  base += name;
  return base;
}

CacheFileRead ReadRegularFile(const std::string& file, std::size_t max_bytes, Links links) {
  CacheFileRead result;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0));
  if (fd < 0) {
    if (errno != ENOENT) result.state = CacheFileRead::State::Foreign;
    return result;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    result.state = CacheFileRead::State::Foreign;
  } else {
    result.state = CacheFileRead::State::Read;
    if (status.st_size > 0 && static_cast<std::size_t>(status.st_size) <= max_bytes) {
      result.bytes.resize(static_cast<std::size_t>(status.st_size));
      std::size_t got = 0;
      while (got < result.bytes.size()) {
        const ssize_t n = read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      result.bytes.resize(got);
    }
  }
  close(fd);
  return result;
}

CacheWrite ReplaceCacheFile(const std::string& file, std::string_view bytes) {
  if (!MakeFolders(file)) return CacheWrite::No;
  // Something other than a regular file in the cache's place is left alone.
  struct stat status {};
  if (lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return CacheWrite::No;
  RemoveStaleTemporaries(file);
  std::string temporary = file + std::string(kTemporarySuffix);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? CacheWrite::NoSpace : CacheWrite::No;
  std::size_t written = 0;
  int failure = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;
      if (failure == EINTR) {
        failure = 0;
        continue;
      }
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (written != bytes.size() || failure != 0 || std::rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return failure == ENOSPC || failure == EDQUOT ? CacheWrite::NoSpace : CacheWrite::No;
  }
  return CacheWrite::Yes;
}

}  // namespace runtime
