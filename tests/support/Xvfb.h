// A private Xvfb server for tests, started and stopped by its process id.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "runtime/paint/Geometry.h"

namespace test {

bool Installed(const char* tool);  // found on PATH
bool XvfbInstalled();

// An Xvfb server on a display number it picks itself. It starts as users
// start one, without -noreset: once its last client has gone it resets,
// closing any connection not yet set up.
class Xvfb {
 public:
  // `more` follows the first screen's arguments: other screens, extensions.
  explicit Xvfb(runtime::Size screen, std::vector<std::string> more = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& Name() const { return name_; }  // empty if it did not start
  void Kill() const;      // as a crash would; the destructor still reaps it
  void Stop() const;      // SIGSTOP: it keeps its sockets and answers nothing
  void Continue() const;  // SIGCONT

 private:
  pid_t pid_ = 0;
  std::string name_;
};

}  // namespace test
