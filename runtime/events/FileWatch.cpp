// A source of the event loop that reports when a file has been saved.
#include "runtime/events/FileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace runtime {
namespace {

// A write closed in place, a rename into the folder and a creation in it each count as a save.
constexpr std::uint32_t kSaveEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

}  // namespace

std::expected<std::unique_ptr<FileWatch>, std::string> FileWatch::Start(EventLoop& loop, const std::string& path,
                                                                         std::function<void()> on_saved) {
  const std::size_t slash = path.rfind('/');
  // "notes.txt" watches ".", "/notes.txt" watches "/", and "a/b.txt" watches "a".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Non-blocking, so ReadEvents can read until the queue is empty without stalling the loop.
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string("cannot watch files: ") + std::strerror(errno));
  if (inotify_add_watch(fd, folder.c_str(), kSaveEvents) < 0) {
    std::string why = "cannot watch " + folder + ": " + std::strerror(errno);
    // No FileWatch owns the descriptor yet, so it is closed here.
    close(fd);
    return std::unexpected(why);
  }
  return std::unique_ptr<FileWatch>(new FileWatch(loop, fd, std::move(name), std::move(on_saved)));
}

FileWatch::FileWatch(EventLoop& loop, int fd, std::string name, std::function<void()> on_saved)
    : loop_(loop), fd_(fd), name_(std::move(name)), on_saved_(std::move(on_saved)) {
  // The callback holds this; the destructor removes the source before closing the descriptor.
  source_ = loop_.AddFd(fd_, [this] { ReadEvents(); });
}

FileWatch::~FileWatch() {
  loop_.Remove(source_);
  close(fd_);
}

void FileWatch::ReadEvents() {
  // Each record is a fixed header followed by len bytes of name, padded with nulls.
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool saved = false;
  for (;;) {
    const ssize_t length = read(fd_, buffer.data(), buffer.size());
    if (length <= 0) break;  // EAGAIN: all read
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      // Events on the folder itself carry no name (len 0); the comparison stops at the name's
      // terminating null.
      if (event.len > 0 && name_ == name) saved = true;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  // Called once after every pending event has been read, however many named the file.
  if (saved) on_saved_();
}

}  // namespace runtime
