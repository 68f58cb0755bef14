// Loads the accessibility module when there is a session bus, and hands it the event loop.
#include "runtime/accessibility/Accessibility.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "runtime/accessibility/AccessibilityModule.h"

#ifndef QUINDLE_VERSION
#define QUINDLE_VERSION "0"
#endif
#ifndef QUINDLE_MODULE_DIR
#define QUINDLE_MODULE_DIR "/usr/lib/quindle"
#endif

namespace runtime {
namespace {

// The bridge's sources are sources of the runtime's loop.
class LoopWatch final : public BusWatch {
 public:
  explicit LoopWatch(EventLoop& loop) : loop_(loop) {}
  SourceId Watch(int fd, std::function<void()> on_ready, std::function<short()> wanted) override {
    return loop_.AddFd(fd, std::move(on_ready), std::move(wanted));
  }
  void Unwatch(SourceId source) override { loop_.Remove(source); }

 private:
  EventLoop& loop_;
};

// The module's entry, or null with the reason in `why`. The module stays
// loaded for the rest of the process (RTLD_NODELETE): libsystemd keeps state
// of its own that must outlive any bridge.
OpenAccessibility LoadModule(std::string& why) {
  constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
  void* module = dlopen(kAccessibilityModuleFile, kFlags);
  if (module == nullptr) {
    why = dlerror();
    module = dlopen((std::string(QUINDLE_MODULE_DIR "/") + kAccessibilityModuleFile).c_str(), kFlags);
  }
  if (module == nullptr) {
    why += "; ";
    why += dlerror();
    return nullptr;
  }
  void* entry = dlsym(module, kAccessibilityModuleEntry);
  dlclose(module);  // it stays: RTLD_NODELETE
  if (entry == nullptr) {
    why = std::string(kAccessibilityModuleFile) + " has no " + kAccessibilityModuleEntry;
    return nullptr;
  }
  return reinterpret_cast<OpenAccessibility>(entry);
}

}  // namespace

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
  c.gone = true;  // until the bridge has begun
  const char* no_bridge = std::getenv("NO_AT_BRIDGE");
  if ((no_bridge && std::strcmp(no_bridge, "1") == 0) || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
  std::string why;
  const OpenAccessibility open = LoadModule(why);
  if (open == nullptr) {
    std::fprintf(stderr, "quindle: accessibility is off: %s\n", why.c_str());
    return false;
  }
  c.bridge.reset(open(QUINDLE_VERSION, c.watch, c.source));
  if (!c.bridge) {
    std::fprintf(stderr, "quindle: accessibility is off: %s is not of runtime version %s\n", kAccessibilityModuleFile,
                 QUINDLE_VERSION);
    return false;
  }
  if (!c.bridge->Start()) return false;
  c.gone = false;
  return true;
}

void Accessibility::TreeMayHaveChanged() {
  if (!connection_->gone) connection_->bridge->TreeMayHaveChanged();
}

bool Accessibility::Gone() const { return connection_->gone || connection_->bridge->Gone(); }

bool Accessibility::Embedded() const { return !connection_->gone && connection_->bridge->Embedded(); }

}  // namespace runtime
