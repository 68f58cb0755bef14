// Opening an X connection: a server that accepts the connection and never
// answers must not hold the program up, and display names are checked and
// shown safely.
#include "runtime/display/x11/X11Connect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/x11/X11Display.h"
#include "runtime/display/x11/X11DisplayName.h"

namespace runtime {
namespace {

using namespace std::chrono_literals;

// Where an X server of this machine listens: /tmp/.X11-unix/X<number> and TCP 6000 + number.
constexpr const char* kXUnixSocketBase = "/tmp/.X11-unix/X";
constexpr int kXTcpPortBase = 6000;

// A server on display number N of this machine, on a Unix socket and on
// 127.0.0.1:6000+N, that takes connections into its queue and never accepts
// or answers them. The number is claimed with the lock file an X server
// takes, so that no Xvfb started meanwhile picks it.
class SilentXServer {
 public:
  SilentXServer() {
    mkdir("/tmp/.X11-unix", 01777);  // as an X server makes it, if it is missing
    for (int number = 700 + getpid() % 100; number < 1000 && number_ < 0; ++number) {
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      const int lock_fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
      if (lock_fd < 0) continue;
      char pid[12];
      std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
      const bool written = write(lock_fd, pid, 11) == 11;
      close(lock_fd);
      lock_ = lock;
      if (written && Listen(number)) {
        number_ = number;
      } else {
        Close();
      }
    }
  }
  ~SilentXServer() { Close(); }
  SilentXServer(const SilentXServer&) = delete;
  SilentXServer& operator=(const SilentXServer&) = delete;

  int Number() const { return number_; }  // -1 if none could be had
  bool HasTcp() const { return tcp_fd_ >= 0; }

  // Stops listening: the queued connections are reset, so a client still
  // waiting for an answer gets an error.
  void Close() {
    for (int* fd : {&unix_fd_, &tcp_fd_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
    if (!lock_.empty()) unlink(lock_.c_str());
    socket_path_.clear();
    lock_.clear();
  }

 private:
  bool Listen(int number) {
    const std::string path = std::string(kXUnixSocketBase) + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    unix_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (unix_fd_ < 0 || bind(unix_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    socket_path_ = path;
    if (listen(unix_fd_, 8) != 0) return false;

    sockaddr_in tcp{};
    tcp.sin_family = AF_INET;
    tcp.sin_port = htons(static_cast<std::uint16_t>(kXTcpPortBase + number));
    tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    tcp_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (tcp_fd_ >= 0 && (bind(tcp_fd_, reinterpret_cast<sockaddr*>(&tcp), sizeof tcp) != 0 || listen(tcp_fd_, 8) != 0)) {
      close(tcp_fd_);  // the port is taken; only the Unix socket is tested
      tcp_fd_ = -1;
    }
    return true;
  }

  int number_ = -1;
  int unix_fd_ = -1;
  int tcp_fd_ = -1;
  std::string socket_path_;
  std::string lock_;
};

// Runs `open` and waits for it at most `limit`; if it is still waiting
// then, the server is closed, which ends the wait, and the result is empty.
template <typename Result>
std::optional<Result> WithinLimit(std::chrono::milliseconds limit, SilentXServer& server,
                                  std::function<Result()> open) {
  std::future<Result> result = std::async(std::launch::async, std::move(open));
  if (result.wait_for(limit) == std::future_status::ready) return result.get();
  server.Close();
  result.wait();
  return std::nullopt;
}

// Time for everything but the bound itself: connecting, a loaded machine.
constexpr auto kSlack = 5000ms;

TEST(OpenXDisplayWithin, GivesUpOnAServerThatNeverAnswers) {
  SilentXServer server;
  ASSERT_GE(server.Number(), 0) << "no free display number";
  std::vector<std::string> names = {":" + std::to_string(server.Number())};
  if (server.HasTcp()) names.push_back("127.0.0.1:" + std::to_string(server.Number()));
  constexpr auto kBound = 300ms;
  for (const std::string& name : names) {
    std::optional<std::expected<_XDisplay*, XConnectFailure>> opened = WithinLimit<std::expected<_XDisplay*, XConnectFailure>>(
        kBound + kSlack, server, [&] { return OpenXDisplayWithin(name.c_str(), kBound); });
    ASSERT_TRUE(opened.has_value()) << name << ": still waiting after " << (kBound + kSlack).count() << " ms";
    ASSERT_FALSE(opened->has_value()) << name;
    EXPECT_EQ(opened->error(), XConnectFailure::NoAnswer) << name;
  }
}

TEST(OpenX11Display, SaysItCannotOpenADisplayWhoseServerNeverAnswers) {
  SilentXServer server;
  ASSERT_GE(server.Number(), 0) << "no free display number";
  const std::string name = ":" + std::to_string(server.Number());
  const char* previous = std::getenv("DISPLAY");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("DISPLAY", name.c_str(), 1);
  std::optional<std::string> error = WithinLimit<std::string>(kXServerAnswerBound + kSlack, server, [] {
    auto display = OpenX11Display();
    return display ? std::string() : display.error();
  });
  if (saved) {
    setenv("DISPLAY", saved->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  ASSERT_TRUE(error.has_value()) << "still waiting after " << (kXServerAnswerBound + kSlack).count() << " ms";
  EXPECT_EQ(*error, "cannot open display " + name + ": the X server did not answer within 5 s");
}

// A server that resets as its last other client leaves closes the
// connections it has not set up; the setup written to one then fails. That
// write must fail with EPIPE, for Xlib to take it as a refusal (and try
// again), not end the process with SIGPIPE; a program's own SIGPIPE action
// is kept. Each case runs in a child, whose signal actions it may change.
TEST(OpenXDisplayWithin, AWriteToABrokenConnectionFailsInsteadOfEndingTheProcess) {
  SilentXServer nobody;  // a display number no server has: its socket goes with this
  ASSERT_GE(nobody.Number(), 0) << "no free display number";
  const std::string name = ":" + std::to_string(nobody.Number());
  nobody.Close();
  struct Case {
    const char* what;
    void (*before)();
    bool handler_expected;  // SIGPIPE caught by a handler that does nothing
  };
  const Case cases[] = {
      {"default action", [] {}, true},
      {"ignored by the program", [] { signal(SIGPIPE, SIG_IGN); }, false},
  };
  for (const Case& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      c.before();
      (void)OpenXDisplayWithin(name.c_str(), 200ms);
      struct sigaction action {};
      sigaction(SIGPIPE, nullptr, &action);
      const bool handled = action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
      int ends[2];
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) _exit(3);
      close(ends[1]);
      const bool failed = write(ends[0], "x", 1) < 0 && errno == EPIPE;
      _exit(failed && handled == c.handler_expected ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.what << ": " << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                   : "exit status " + std::to_string(WEXITSTATUS(status)));
  }
}

TEST(DisplayNameProblem, RefusesNumbersXlibWouldMisread) {
  struct Case {
    const char* name;
    bool refused;
  };
  const Case cases[] = {
      {":0", false},          {":0.1", false},       {"localhost:10.0", false},   {"[::1]:2", false},
      {"tcp/host:1", false},  {"/tmp/socket.1", false}, {"unix:/tmp/socket", false}, {":0.2147483647", false},
      {":0.-1", true},        {":0.-2147483648", true}, {":0.2147483648", true},   {":0.+1", true},
      {":-1", true},          {":0. 1", true},       {":0.", true},               {":0.1.2", true},
      {":", true},            {"host", true},        {":99999999999", true},      {":0.1x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayNameProblem(c.name).has_value(), c.refused) << c.name;
}

TEST(Shown, EscapesControlCharactersAndCutsLongNames) {
  EXPECT_EQ(Shown(":0"), ":0");
  EXPECT_EQ(Shown(std::string_view(":0\n\t\r\x1b\x7f\\\0x", 10)), ":0\\n\\t\\r\\x1b\\x7f\\\\\\x00x");
  EXPECT_EQ(Shown(std::string(10000, 'a')), std::string(kMaxShownName, 'a') + "...");
  // A cut never splits an escape: the limit counts the name's own bytes.
  std::string escaped_lines;
  for (std::size_t i = 0; i < kMaxShownName; ++i) escaped_lines += "\\n";
  EXPECT_EQ(Shown(std::string(kMaxShownName + 1, '\n')), escaped_lines + "...");
}

}  // namespace
}  // namespace runtime
