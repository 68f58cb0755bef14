// What passes between the runtime and the loadable module that holds the AT-SPI2 bridge.
//
// The bridge speaks D-Bus through libsystemd, which with what it pulls in
// costs about a megabyte of memory and half a millisecond of loading: most
// sessions never use it, so it lives in a module of its own, loaded once a
// session bus is there (Accessibility). Only these interfaces cross between
// the two: the module calls nothing of the runtime's but their virtual
// functions, and is built with the runtime it serves (the version is checked).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "runtime/display/Display.h"
#include "runtime/window/Accessible.h"

namespace runtime {

// The runtime's event loop as the bridge uses it: one source for each bus connection.
class BusWatch {
 public:
  using SourceId = int;  // 0 names no source
  virtual ~BusWatch() = default;
  // `on_ready` runs when any of the poll events `wanted` gives (asked before
  // each wait), or a hang-up or error, is reported on `fd`, and when the time
  // `deadline` gives (asked before each wait; nothing: none) has come.
  using Deadline = std::function<std::optional<std::chrono::steady_clock::time_point>()>;
  virtual SourceId Watch(int fd, std::function<void()> on_ready, std::function<short()> wanted,
                         Deadline deadline) = 0;
  // Safe from inside the source's own callback.
  virtual void Unwatch(SourceId source) = 0;
};

// The bridge the module makes. See Accessibility for what each step does.
class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  // Begins connecting, without waiting; false when there is nothing to connect to.
  virtual bool Start() = 0;
  virtual void TreeMayHaveChanged() = 0;
  virtual bool Gone() const = 0;
  virtual bool Embedded() const = 0;
  // Offers a key press or release to the screen reader's key listeners;
  // true when one of them took it (then the program does not act on it).
  virtual bool KeyConsumed(const InputEvent& key) = 0;
};

// The module's file, and its one exported function (ModuleEntry.h), which
// makes a bridge over `watch` and `source`, or returns null, with why in
// `error`, when `version` is not the runtime version the module was built with.
inline constexpr const char* kAccessibilityModuleFile = "quindle-atspi.so";
inline constexpr const char* kAccessibilityModuleEntry = "quindle_open_accessibility";
using OpenAccessibility = AccessibilityBridge* (*)(const char* version, std::string& error, BusWatch& watch,
                                                   AccessibleSource& source);

}  // namespace runtime
