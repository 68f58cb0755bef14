// Opening an X connection: display names to endpoints, and a server that
// accepts the connection and never answers, which must not hold the program up.
#include "runtime/display/x11/X11Connect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "runtime/display/x11/X11ServerAddress.h"

namespace runtime {
namespace {

using namespace std::chrono_literals;
using Kind = XServerEndpoint::Kind;

TEST(XServerEndpoints, FollowXlibsRulesForDisplayNames) {
  const std::string socket0 = std::string(kXUnixSocketBase) + "0";
  struct Case {
    const char* name;
    std::vector<XServerEndpoint> endpoints;
  };
  const Case cases[] = {
      {":0", {{Kind::UnixSocket, socket0, 0}, {Kind::Tcp, "localhost", 6000}}},
      {":0.1", {{Kind::UnixSocket, socket0, 0}, {Kind::Tcp, "localhost", 6000}}},
      {":12", {{Kind::UnixSocket, std::string(kXUnixSocketBase) + "12", 0}, {Kind::Tcp, "localhost", 6012}}},
      {"unix:0", {{Kind::UnixSocket, socket0, 0}}},
      {"unix/:0", {{Kind::UnixSocket, socket0, 0}}},
      {"localhost:10.0", {{Kind::Tcp, "localhost", 6010}}},
      {"tcp/example.org:1", {{Kind::Tcp, "example.org", 6001}}},
      {"inet6/[::1]:2", {{Kind::Tcp, "::1", 6002}}},
      {"/tmp/no-such-dir/socket.1", {{Kind::UnixSocket, "/tmp/no-such-dir/socket", 0}}},
      {"unix:/tmp/no-such-dir/socket", {{Kind::UnixSocket, "/tmp/no-such-dir/socket", 0}}},
      {"", {}},
      {"host", {}},
      {":", {}},
      {":x", {}},
      {":0.", {}},
      {":0.1.2", {}},
      {"decnet/host:0", {}},
      {"tcp/:0", {}},
      {"host:59536", {}},  // port 65536
      {":59536", {{Kind::UnixSocket, std::string(kXUnixSocketBase) + "59536", 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<XServerEndpoint> got = XServerEndpoints(c.name);
    EXPECT_EQ(got, c.endpoints) << '"' << c.name << "\" gave " << got.size() << " endpoints";
  }
}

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
    std::optional<bool> opened =
        WithinLimit<bool>(kBound + kSlack, server, [&] { return OpenXDisplayWithin(name.c_str(), kBound) != nullptr; });
    ASSERT_TRUE(opened.has_value()) << name << ": still waiting after " << (kBound + kSlack).count() << " ms";
    EXPECT_FALSE(*opened) << name;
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
  EXPECT_EQ(*error, "cannot open display " + name);
}

}  // namespace
}  // namespace runtime
