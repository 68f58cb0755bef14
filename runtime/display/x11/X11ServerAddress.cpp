// Display names to X server endpoints, by the rules of Xlib's connection code.
#include "runtime/display/x11/X11ServerAddress.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace runtime {
namespace {

// Protocol prefixes that mean TCP.
constexpr std::string_view kTcpProtocols[] = {"tcp", "inet", "inet6"};

bool Exists(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0;
}

bool IsNumber(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// "/path/to/socket" or, when no such file exists, "/path/to/socket.N" with
// the screen number N after the last dot.
std::string SocketPath(std::string_view name) {
  // For example, "/tmp/sock.1" with no such file becomes "/tmp/sock". "/tmp/sock.x" is kept as it
  // is.
  std::string path(name);
  if (Exists(path)) return path;
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && IsNumber(std::string_view(path).substr(dot + 1))) path.resize(dot);
  return path;
}

// The display number of "<number>" or "<number>.<screen>".
std::optional<unsigned> DisplayNumber(std::string_view text) {
  unsigned number = 0;
  // from_chars fails on a sign, on no digits and on overflow. ":0." and ":0x" are refused by the
  // check on the rest below.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  if (!rest.empty() && (rest.front() != '.' || !IsNumber(rest.substr(1)))) return std::nullopt;
  return number;
}

}  // namespace

std::vector<XServerEndpoint> XServerEndpoints(std::string_view name) {
  using Kind = XServerEndpoint::Kind;
  if (name.starts_with('/')) return {{Kind::UnixSocket, SocketPath(name), 0}};
  // substr(5) keeps the leading '/': "unix:/tmp/s" gives "/tmp/s".
  if (name.starts_with("unix:/")) return {{Kind::UnixSocket, SocketPath(name.substr(5)), 0}};

  std::string_view protocol;
  // "tcp/host:1" splits into protocol "tcp" and "host:1"; ":0" has no protocol.
  if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    protocol = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  // The last colon is used, so "[::1]:1" gives host "[::1]" and display 1.
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return {};
  const std::optional<unsigned> display = DisplayNumber(name.substr(colon + 1));
  if (!display) return {};
  std::string_view host = name.substr(0, colon);

  const bool tcp_protocol = std::ranges::find(kTcpProtocols, protocol) != std::end(kTcpProtocols);
  if (!protocol.empty() && protocol != "unix" && !tcp_protocol) return {};
  // A display above 65535 - 6000 = 59535 has no TCP port. The port below is then only a
  // placeholder, since every TCP endpoint is guarded by port_fits.
  const bool port_fits = *display <= 0xFFFFu - kXTcpPortBase;
  const auto port = static_cast<std::uint16_t>(kXTcpPortBase + (port_fits ? *display : 0));
  const XServerEndpoint local_socket{Kind::UnixSocket, std::string(kXUnixSocketBase) + std::to_string(*display), 0};

  if (protocol != "unix" && !host.empty() && host != "unix") {
    if (!port_fits) return {};
    // Brackets are stripped only around a non-empty address; "[]" is kept as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return {{Kind::Tcp, std::string(host), port}};
  }
  if (tcp_protocol) return {};  // "tcp/unix:0" names no TCP host
  // "unix:0", "unix/:0" and display numbers beyond the TCP range give only the local socket.
  if (!protocol.empty() || !host.empty() || !port_fits) return {local_socket};
  // A bare ":N" tries the socket first, then TCP on localhost.
  return {local_socket, {Kind::Tcp, "localhost", port}};
}

}  // namespace runtime
