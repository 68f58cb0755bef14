// A second client on an X display that acts as a window manager or user would, for tests.
#include "runtime/display/x11/X11Probe.h"

#include <cstdint>
#include <memory>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace runtime {
namespace {

// Root's children are searched at depth 0 and recursion stops once depth reaches 3, so windows up
// to four levels below the root are looked at.
constexpr int kMaxDepth = 3;          // a window manager's frames nest the client a level or two down
// XGetWindowProperty counts its length in 32-bit units, so at most 1024 items (4096 bytes) of a
// property are read and anything after them is not.
constexpr long kMaxPropertyLongs = 1024;

// Lets unique_ptr close the probe's own connection with XCloseDisplay on every return path of the
// functions below.
struct Closer {
  void operator()(::Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<::Display, Closer>;

// The first window below `parent`, depth first, whose WM_NAME is `title`.
Window FindByTitle(::Display* display, Window parent, std::string_view title, int depth) {
  Window root_return = 0, parent_return = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A failed query counts as no match; 0 stands for "not found" throughout this search.
  if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) return 0;
  Window found = 0;
  // Preorder: each child's name is checked before its subtree, and the loop stops at the first
  // match. A titled grandchild under an earlier sibling therefore wins over a titled later
  // sibling.
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
    // Descends into a child only when the child itself did not match.
    if (found == 0 && depth < kMaxDepth) found = FindByTitle(display, children[i], title, depth + 1);
  }
  // The children array stays alive through the recursive calls and is freed once, after the loop.
  if (children != nullptr) XFree(children);
  return found;
}

// Returns the open connection together with the window, so the display stays open as long as the
// window id is used.
std::expected<std::pair<Connection, Window>, std::string> Connect(const std::string& display_name,
                                                                  std::string_view title) {
  Connection display(XOpenDisplay(display_name.c_str()));
  if (!display) return std::unexpected("cannot open display " + display_name);
  // Only the default screen's root is searched.
  const Window window = FindByTitle(display.get(), DefaultRootWindow(display.get()), title, 0);
  if (window == 0) return std::unexpected("no window titled \"" + std::string(title) + "\"");
  return std::make_pair(std::move(display), window);
}

}  // namespace

std::expected<void, std::string> SendDeleteWindow(const std::string& display_name, std::string_view title) {
  auto connection = Connect(display_name, title);
  if (!connection) return std::unexpected(connection.error());
  ::Display* display = connection->first.get();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = connection->second;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // The event mask is empty and the event is sent to the window itself, so it goes to the client
  // that created that window.
  if (XSendEvent(display, connection->second, False, NoEventMask, &event) == 0) {
    return std::unexpected("XSendEvent failed");
  }
  // Waits until the server has processed the send, before `connection` closes the display on
  // return.
  XSync(display, False);
  return {};
}

std::expected<void, std::string> DestroyWindow(const std::string& display_name, std::string_view title,
                                               Target target) {
  auto connection = Connect(display_name, title);
  if (!connection) return std::unexpected(connection.error());
  ::Display* display = connection->first.get();
  Window victim = connection->second;
  // Only the root's direct children are searched, and the first one whose WM_TRANSIENT_FOR names
  // the found window is taken.
  if (target == Target::ItsBox) {
    victim = 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && victim == 0; ++i) {
        Window owner = 0;
        if (XGetTransientForHint(display, children[i], &owner) != 0 && owner == connection->second) victim = children[i];
      }
      if (children != nullptr) XFree(children);
    }
    if (victim == 0) return std::unexpected("no window is transient for \"" + std::string(title) + "\"");
  }
  XDestroyWindow(display, victim);
  // The destruction is done by the server before this returns.
  XSync(display, False);
  return {};
}

std::expected<std::string, std::string> WindowProperty(const std::string& display_name,
                                                       std::string_view title, std::string_view property) {
  auto connection = Connect(display_name, title);
  if (!connection) return std::unexpected(connection.error());
  ::Display* display = connection->first.get();
  // Interning with False creates the atom if needed. A property that was never set then comes back
  // with type None, caught below.
  const Atom name = XInternAtom(display, std::string(property).c_str(), False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, connection->second, name, 0, kMaxPropertyLongs, False, AnyPropertyType,
                         &type, &format, &count, &remaining, &data) != Success) {
    return std::unexpected("cannot read " + std::string(property));
  }
  // From here on, `data` is freed on every return.
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (type == 0) return std::unexpected(std::string(property) + " is not set");
  std::string text;
  // 8-bit data comes back as exactly `count` bytes, returned unchanged.
  if (format == 8) return std::string(reinterpret_cast<const char*>(data), count);
  const long* values = reinterpret_cast<const long*>(data);  // 32-bit items arrive as longs
  for (unsigned long i = 0; i < count; ++i) {
    if (!text.empty()) text += ' ';
    if (type == XA_ATOM) {
      char* atom_name = XGetAtomName(display, static_cast<Atom>(values[i]));
      text += atom_name != nullptr ? atom_name : "?";
      if (atom_name != nullptr) XFree(atom_name);
    } else if (type == XA_CARDINAL) {
      // Xlib widens 32-bit items to long with their sign; a CARDINAL has none.
      text += std::to_string(static_cast<std::uint32_t>(values[i]));
    } else {
      // Other 32-bit types print with the sign Xlib gave them. An item of all ones prints -1 here,
      // where a CARDINAL prints 4294967295.
      text += std::to_string(values[i]);
    }
  }
  return text;
}

std::expected<bool, std::string> PingWindow(const std::string& display_name, std::string_view title,
                                            const std::function<void()>& pump, std::chrono::milliseconds timeout) {
  auto connection = Connect(display_name, title);
  if (!connection) return std::unexpected(connection.error());
  ::Display* display = connection->first.get();
  const Window root = DefaultRootWindow(display);
  // Answers are matched only on the root (below), so this connection listens there before the ping
  // goes out. Without that, a quick answer sent to the root could be missed.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  constexpr long kStamp = 4242;  // the time stamp the answer must carry back
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = connection->second;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = kStamp;
  // The window id and kStamp must both come back unchanged in the answer.
  event.xclient.data.l[2] = static_cast<long>(connection->second);
  if (XSendEvent(display, connection->second, False, NoEventMask, &event) == 0) {
    return std::unexpected("XSendEvent failed");
  }
  XSync(display, False);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Polls: `pump` lets the client under test handle the ping, then the queue is drained, then a 10
  // ms sleep. The deadline is therefore checked only between rounds.
  while (std::chrono::steady_clock::now() < deadline) {
    pump();
    while (XPending(display) > 0) {
      XEvent answer;
      XNextEvent(display, &answer);
      // Every other event, including unrelated client messages, is read and dropped.
      if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
          static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == kStamp &&
          answer.xclient.data.l[2] == static_cast<long>(connection->second) && answer.xclient.window == root) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // False means only that no answer came in time; connection and send failures are errors.
  return false;
}

struct StartupListener::Connection {
  ::Display* display = nullptr;
  Atom begin = 0;
  Atom more = 0;
};

// A display that cannot be opened leaves `display` null. Every NextMessage then gives nothing, and
// nothing is reported.
StartupListener::StartupListener(const std::string& display_name) : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(display_name.c_str());
  if (connection_->display == nullptr) return;
  // Startup messages are sent to the root with PropertyChangeMask, so selecting it there is what
  // makes them arrive.
  XSelectInput(connection_->display, DefaultRootWindow(connection_->display), PropertyChangeMask);
  connection_->begin = XInternAtom(connection_->display, "_NET_STARTUP_INFO_BEGIN", False);
  connection_->more = XInternAtom(connection_->display, "_NET_STARTUP_INFO", False);
  // The selection is in effect once the constructor returns, so messages sent after that are
  // caught.
  XSync(connection_->display, False);
}

StartupListener::~StartupListener() {
  if (connection_->display != nullptr) XCloseDisplay(connection_->display);
}

std::optional<std::string> StartupListener::NextMessage(const std::function<void()>& pump,
                                                        std::chrono::milliseconds timeout) {
  ::Display* display = connection_->display;
  if (display == nullptr) return std::nullopt;
  std::string message;
  // `message` and `started` are local. A call that times out mid-message loses its chunks, and the
  // next call waits for a fresh BEGIN.
  bool started = false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    pump();
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Startup messages travel as 8-bit client messages of 20 bytes each.
      if (event.type != ClientMessage || event.xclient.format != 8) continue;
      if (event.xclient.message_type == connection_->begin) {
        // A new BEGIN drops any partly collected message.
        message.clear();
        started = true;
      } else if (event.xclient.message_type != connection_->more || !started) {
        continue;
      }
      // A message longer than one event spans several. For example, 45 characters plus the zero
      // take three events: 20, 20, then 5 bytes and the zero.
      for (char c : event.xclient.data.b) {
        if (c == '\0') return message;
        message += c;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace runtime
