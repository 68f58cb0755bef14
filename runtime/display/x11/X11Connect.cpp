// A bounded check that the X server answers, made before Xlib's unbounded XOpenDisplay.
#include "runtime/display/x11/X11Connect.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/display/x11/X11ServerAddress.h"

#include <X11/Xlib.h>

namespace runtime {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A Unix socket whose queue of connections is full refuses for now; the
// connection is retried this often until the deadline.
constexpr auto kBusyRetry = 20ms;

// The connection setup with no authorization: byte order (little-endian),
// unused, protocol version 11.0, both authorization lengths 0, unused.
constexpr std::array<std::uint8_t, 12> kConnectionSetup = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A socket descriptor, closed with its owner.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits for `events` on `fd` until the deadline; false when time runs out.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd ready{fd, events, 0};
    const int result = poll(&ready, 1, MillisecondsUntil(deadline));
    if (result > 0) return true;
    if (result == 0 || errno != EINTR) return false;
  }
}

// A non-blocking connection to `address`, made by the deadline, or none.
Socket ConnectBy(int family, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  for (;;) {
    Socket connection(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!connection.IsOpen()) return {};
    if (connect(connection.Fd(), address, length) == 0) return connection;
    if (errno == EINPROGRESS) {
      int error = 0;
      socklen_t size = sizeof error;
      if (WaitFor(connection.Fd(), POLLOUT, deadline) &&
          getsockopt(connection.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
        return connection;
      }
      return {};
    }
    if (errno != EAGAIN || Clock::now() + kBusyRetry >= deadline) return {};
    std::this_thread::sleep_for(kBusyRetry);
  }
}

Socket ConnectBy(const XServerEndpoint& endpoint, Clock::time_point deadline) {
  if (endpoint.kind == XServerEndpoint::Kind::UnixSocket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (endpoint.where.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, endpoint.where.c_str(), endpoint.where.size() + 1);
    return ConnectBy(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline);
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* results = nullptr;
  if (getaddrinfo(endpoint.where.c_str(), std::to_string(endpoint.port).c_str(), &hints, &results) != 0) return {};
  Socket connection;
  for (addrinfo* address = results; address != nullptr && !connection.IsOpen(); address = address->ai_next) {
    connection = ConnectBy(address->ai_family, address->ai_addr, address->ai_addrlen, deadline);
  }
  freeaddrinfo(results);
  return connection;
}

// Whether the server on `fd` replies to a connection setup by the deadline.
bool Answers(int fd, Clock::time_point deadline) {
  if (send(fd, kConnectionSetup.data(), kConnectionSetup.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(kConnectionSetup.size())) {
    return false;
  }
  return WaitFor(fd, POLLIN, deadline);
}

// Whether the server that `name` names answers by the deadline; the
// connection that asked, in `asked`. A name the check cannot resolve is left
// to XOpenDisplay, which refuses it.
bool ServerAnswers(const char* name, Clock::time_point deadline, Socket& asked) {
  const std::vector<XServerEndpoint> endpoints = XServerEndpoints(name != nullptr ? name : "");
  if (endpoints.empty()) return true;
  for (const XServerEndpoint& endpoint : endpoints) {
    asked = ConnectBy(endpoint, deadline);
    if (asked.IsOpen()) return Answers(asked.Fd(), deadline);
  }
  return false;
}

}  // namespace

_XDisplay* OpenXDisplayWithin(const char* display_name, std::chrono::milliseconds bound) {
  // The check's connection stays open until Xlib's is made: a server that
  // resets when its last client goes (as xinit's and Xvfb's do) would
  // otherwise reset between the two and refuse Xlib.
  Socket asked;
  if (!ServerAnswers(XDisplayName(display_name), Clock::now() + bound, asked)) return nullptr;
  return XOpenDisplay(display_name);
}

}  // namespace runtime
