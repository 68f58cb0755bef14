// Where the X server that a display name names listens, in the order Xlib tries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

struct XServerEndpoint {
  enum class Kind { UnixSocket, Tcp };
  Kind kind = Kind::UnixSocket;
  std::string where;  // the socket's path, or the TCP host (IPv6 without brackets)
  std::uint16_t port = 0;

  friend bool operator==(const XServerEndpoint&, const XServerEndpoint&) = default;
};

// Unix sockets of local displays are /tmp/.X11-unix/X<display number>.
inline constexpr std::string_view kXUnixSocketBase = "/tmp/.X11-unix/X";
// A display's TCP port is this plus its number.
inline constexpr int kXTcpPortBase = 6000;

// The endpoints for `display_name` in the order Xlib's connection code
// (xcb) tries them, each only when the one before cannot be connected:
//   ":0", ":0.1"              /tmp/.X11-unix/X0, then TCP localhost:6000
//   "unix:0", "unix/:0"       /tmp/.X11-unix/X0 only
//   "host:1", "tcp/host:1"    TCP host:6001 ("inet/", "inet6/" too)
//   "[::1]:1"                 TCP ::1:6001
//   "/path/to/socket[.N]"     that Unix socket
// Empty for a name that is not of these forms (no number after the last
// ":", an unknown protocol, a port beyond 65535), which Xlib refuses itself.
std::vector<XServerEndpoint> XServerEndpoints(std::string_view display_name);

}  // namespace runtime
