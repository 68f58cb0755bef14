// Reading a window definition file whole, and writing one so that a failure leaves nothing behind.
#include "tools/ResourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

// The file is read in 64 KiB blocks until a short read. The limit is checked before each append,
// so a file that never ends stops after at most one block past the limit. An empty file gives an
// empty vector.
std::expected<std::vector<std::byte>, std::string> ReadResourceFile(const char* path) {
  // fclose is the deleter, so every return below closes the file.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return std::unexpected(std::string("cannot open: ") + std::strerror(errno));
  std::vector<std::byte> bytes;
  std::array<std::byte, 64 * 1024> block;
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), file.get());
    // bytes.size() never exceeds the limit, so this subtraction cannot wrap. A file of exactly
    // kMaxResourceFileBytes is accepted: after the last full block the next read returns 0, and 0
    // is not greater than 0.
    if (count > kMaxResourceFileBytes - bytes.size()) {
      return std::unexpected("larger than " + std::to_string(kMaxResourceFileBytes) +
                             " bytes: not a window definition resource");
    }
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    // A full block means more may follow. A short block means either the end of the file or an
    // error, and ferror tells the two apart.
    if (count == block.size()) continue;
    if (std::ferror(file.get())) return std::unexpected(std::string("cannot read: ") + std::strerror(errno));
    return bytes;
  }
}

std::expected<void, std::string> WriteFileReplacing(const std::string& path, std::span<const std::byte> bytes) {
  // The temporary file lies in the same directory as `path`, so the rename stays within one
  // filesystem. mkstemp replaces the six X's in place and creates the file exclusively.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return std::unexpected("cannot create " + temporary + ": " + std::strerror(errno));
  // fail builds the message before unlink can change errno, then removes the temporary file. Every
  // caller closes fd first, so fail never leaks the descriptor.
  auto fail = [&](const char* what) {
    std::string why = std::string(what) + " " + temporary + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return std::unexpected(why);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A write that returns 0 counts as a failure, so the loop
    // cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file readable by its owner only; a compiled record is
  // an ordinary file, made as the user's umask says.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) {
    close(fd);
    return fail("cannot set the mode of");
  }
  if (close(fd) != 0) return fail("cannot write");
  // rename replaces `path` in one step: readers see either the old file or the new one. On failure
  // the temporary file is removed and `path` is left unchanged.
  if (rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot rename");
  return {};
}
