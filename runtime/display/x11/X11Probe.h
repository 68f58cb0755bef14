// A second client on an X display that acts as a window manager or user would, for tests.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

namespace runtime {

// Sends WM_DELETE_WINDOW, as a window manager does for its close button, to
// the top-level window titled `title` (WM_NAME) on the display `display_name`.
std::expected<void, std::string> SendDeleteWindow(const std::string& display_name, std::string_view title);

// Destroys, as a buggy window manager or a kill tool would, the top-level
// window titled `title`, or with Target::ItsBox the window transient for it
// (its message box).
enum class Target { Window, ItsBox };
std::expected<void, std::string> DestroyWindow(const std::string& display_name, std::string_view title,
                                               Target target = Target::Window);

// A property of that window as text, for checking hints: the names of the
// atoms in an ATOM property, the numbers of a CARDINAL (unsigned) or other 32-bit one
// separated by spaces, the bytes of an 8-bit one.
std::expected<std::string, std::string> WindowProperty(const std::string& display_name,
                                                       std::string_view title, std::string_view property);

// Sends _NET_WM_PING, as a window manager does, to that window and waits for
// the answer on the root window, calling `pump` meanwhile (the client under
// test must read its input to answer). True when the answer came in time.
std::expected<bool, std::string> PingWindow(const std::string& display_name, std::string_view title,
                                            const std::function<void()>& pump, std::chrono::milliseconds timeout);

// Listens on the root window, from when it is made, for startup-notification
// messages (_NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO client messages),
// and puts them together.
class StartupListener {
 public:
  explicit StartupListener(const std::string& display_name);
  ~StartupListener();
  StartupListener(const StartupListener&) = delete;
  StartupListener& operator=(const StartupListener&) = delete;

  // The first whole message (up to its zero byte) that arrives before the
  // time is up, calling `pump` meanwhile; nothing when none does.
  std::optional<std::string> NextMessage(const std::function<void()>& pump, std::chrono::milliseconds timeout);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace runtime
