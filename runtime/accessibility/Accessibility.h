// Assistive technology's view of the program: the bridge to the AT-SPI2 accessibility bus.
//
// Design. Nothing here runs at start-up: the runtime makes the bridge after
// its first frame and Start only sends questions. With no session bus
// ($DBUS_SESSION_BUS_ADDRESS unset), or NO_AT_BRIDGE=1, Start says no at
// once. Otherwise every step is an asynchronous call answered through the
// event loop, where each bus connection is one file-descriptor source:
//   1. the session bus: is accessibility on (org.a11y.Status IsEnabled or
//      ScreenReaderEnabled on org.a11y.Bus, which is not started for us)?
//   2. if so, the accessibility bus's address (org.a11y.Bus GetAddress); the
//      session bus is then let go;
//   3. on the accessibility bus, the objects are served (AtspiBridge) and the
//      application is embedded in the registry's desktop (Socket.Embed).
// When accessibility is off or a step fails, or a bus goes away later, the
// bridge is Gone and the runtime drops it; the program goes on as before.
// The steps live in a loadable module (AccessibilityModule.h), which Start
// loads only when there is a session bus, so that a program never asked for
// accessibility does not load D-Bus at all. A module that cannot be loaded
// is told once on stderr, and the program goes on without accessibility.
// Only this folder names D-Bus, and only the module's files.
#pragma once

#include <memory>

#include "runtime/events/EventLoop.h"
#include "runtime/window/Accessible.h"

namespace runtime {

class Accessibility {
 public:
  Accessibility(EventLoop& loop, AccessibleSource& source);
  ~Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // Begins connecting, without waiting; false when there is nothing to connect to.
  bool Start();
  // After a turn of the loop that may have changed the tree: tells the bus what did.
  void TreeMayHaveChanged();
  // Accessibility is off, or a bus went away: the bridge has stopped for good.
  bool Gone() const;
  // The application is in the registry's desktop.
  bool Embedded() const;

  struct Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace runtime
