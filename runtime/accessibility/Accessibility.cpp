// Loads the accessibility module when there is a session bus, and hands it the event loop.
#include "runtime/accessibility/Accessibility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "runtime/accessibility/AccessibilityModule.h"
#include "runtime/loadable/LoadableModule.h"

namespace runtime {
namespace {

// The bridge's sources are sources of the runtime's loop.
class LoopWatch final : public BusWatch {
 public:
  // Each source the bridge asks for becomes a file-descriptor source of the runtime's loop, and
  // the loop's source number is passed back unchanged, so Unwatch can hand it straight to Remove.
  explicit LoopWatch(EventLoop& loop) : loop_(loop) {}
  SourceId Watch(int fd, std::function<void()> on_ready, std::function<short()> wanted,
                 Deadline deadline) override {
    return loop_.AddFd(fd, std::move(on_ready), std::move(wanted), std::move(deadline));
  }
  void Unwatch(SourceId source) override { loop_.Remove(source); }

 private:
  EventLoop& loop_;
};

}  // namespace

// Shared by Start and the queries: `bridge` stays null until a module has been opened, and `gone`
// tells the queries whether `bridge` may be called.
struct Accessibility::Connection {
  LoopWatch watch;
  AccessibleSource& source;
  std::unique_ptr<AccessibilityBridge> bridge;
  bool gone = false;

  Connection(EventLoop& loop, AccessibleSource& s) : watch(loop), source(s) {}
};

Accessibility::Accessibility(EventLoop& loop, AccessibleSource& source)
    : connection_(std::make_unique<Connection>(loop, source)) {}

Accessibility::~Accessibility() = default;

bool Accessibility::Start() {
  Connection& c = *connection_;
  // Set before any early return, so that when Start says no the queries answer as if there were no
  // bridge and never reach a null or unstarted `bridge`.
  c.gone = true;  // until the bridge has begun
  const char* no_bridge = std::getenv("NO_AT_BRIDGE");
  // Only the exact value "1" turns the bridge off; with no session bus address the module is never
  // loaded.
  if ((no_bridge && std::strcmp(no_bridge, "1") == 0) || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
  BusWatch& watch = c.watch;
  AccessibleSource& source = c.source;
  auto bridge = OpenModule<AccessibilityBridge>(kAccessibilityModuleFile, kAccessibilityModuleEntry, watch, source);
  if (!bridge) {
    // The reason comes from the failed load and is printed once, since Start returns here without
    // keeping anything.
    std::fprintf(stderr, "quindle: accessibility is off: %s\n", bridge.error().c_str());
    return false;
  }
  c.bridge = std::move(*bridge);
  // A bridge that refuses to start is kept, but `gone` stays true, so it is never asked anything.
  if (!c.bridge->Start()) return false;
  c.gone = false;
  return true;
}

void Accessibility::TreeMayHaveChanged() {
  if (!connection_->gone) connection_->bridge->TreeMayHaveChanged();
}

bool Accessibility::Gone() const { return connection_->gone || connection_->bridge->Gone(); }

bool Accessibility::KeyConsumed(const InputEvent& key) {
  return !connection_->gone && connection_->bridge->KeyConsumed(key);
}

bool Accessibility::Embedded() const { return !connection_->gone && connection_->bridge->Embedded(); }

}  // namespace runtime
