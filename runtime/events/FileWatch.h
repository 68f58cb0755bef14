// A source of the event loop that reports when a file has been saved.
//
// Editors save in more than one way: writing the file in place, or writing a
// new file and renaming it over the old one (which replaces the file that an
// inotify watch on the file itself would follow). So the watch is on the
// file's folder, and any write closed, creation or rename into place that
// names the file counts as a save. The watch is one inotify descriptor
// registered with the loop like the display's connection; nothing polls.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "runtime/events/EventLoop.h"

namespace runtime {

class FileWatch {
 public:
  // Starts watching `path`; `on_saved` runs from the loop after each save
  // (once for all the events that one turn reads).
  static std::expected<std::unique_ptr<FileWatch>, std::string> Start(EventLoop& loop, const std::string& path,
                                                                        std::function<void()> on_saved);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  FileWatch(EventLoop& loop, int fd, std::string name, std::function<void()> on_saved);
  void ReadEvents();

  EventLoop& loop_;
  int fd_;
  std::string name_;  // the file's name in its folder
  std::function<void()> on_saved_;
  EventLoop::SourceId source_ = 0;
};

}  // namespace runtime
