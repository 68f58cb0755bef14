// Starting and stopping a private Xvfb server by its process id.
#include "tests/support/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Declared for posix_spawn, which passes it on so Xvfb inherits this process's environment.
extern char** environ;

namespace test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = 10s;
// Must match the "3" given after -displayfd in the argument list.
constexpr int kDisplayFd = 3;  // where Xvfb writes its display number once it is ready
constexpr const char* kXvfb = "/usr/bin/Xvfb";

}  // namespace

bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool XvfbInstalled() { return access(kXvfb, X_OK) == 0; }

// If the pipe cannot be made, nothing is started. Xvfb writes its display number and a newline to
// fd 3, the pipe's write end; the geometry reads WxHx24, e.g. 1920x1080x24. On spawn failure pid_
// is set back to 0.
Xvfb::Xvfb(runtime::Size screen, std::vector<std::string> more) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string geometry = std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
  std::vector<const char*> argv = {kXvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", geometry.c_str()};
  for (const std::string& argument : more) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, kXvfb, &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so if Xvfb exits without writing, read returns 0 and the loop
  // ends before the deadline.
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + kStartTimeout;
  while (pid_ != 0 && Clock::now() < deadline) {
    pollfd ready{fds[0], POLLIN, 0};
    // A 100 ms poll that times out or fails just rechecks the deadline; reading stops at the
    // newline, end of file or an error. With "99" read, name_ becomes ":99".
    if (poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

// Sends SIGTERM, then checks up to 100 times 20 ms apart (about two seconds) before SIGKILL and a
// blocking wait.
Xvfb::~Xvfb() {
  if (pid_ == 0) return;
  kill(pid_, SIGCONT);  // a stopped server would not act on SIGTERM
  kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void Xvfb::Kill() const { kill(pid_, SIGKILL); }
void Xvfb::Stop() const { kill(pid_, SIGSTOP); }
void Xvfb::Continue() const { kill(pid_, SIGCONT); }

}  // namespace test
