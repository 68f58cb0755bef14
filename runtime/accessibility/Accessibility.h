// Assistive technology's view of the program: the bridge to the AT-SPI2 accessibility bus.
//
// Design. Nothing here runs at start-up: the runtime makes the bridge after
// its first frame and Start only sends questions. With no session bus
// ($DBUS_SESSION_BUS_ADDRESS unset), or NO_AT_BRIDGE=1, Start says no at
// once. Otherwise every step is an asynchronous call answered through the
// event loop, where each bus connection is one file-descriptor source whose
// pending calls fail after their timeout (the source's deadline):
//   1. the session bus: is accessibility on (org.a11y.Status IsEnabled or
//      ScreenReaderEnabled on org.a11y.Bus, which is not started for us)?
//      The session bus stays connected to follow that switch live
//      (PropertiesChanged) and the launcher coming and going.
//   2. when it is on, the accessibility bus's address (org.a11y.Bus GetAddress);
//   3. on the accessibility bus, the objects are served (AtspiBridge) and the
//      application is embedded in the registry's desktop (Socket.Embed), again
//      whenever a new registry takes the name. Then the active window and its
//      focused control are announced, and again when a screen reader starts
//      listening for events.
// When the switch turns off, the accessibility bus is let go; when it turns
// on, or the launcher comes back, step 2 is taken again; a call that timed
// out is retried then too. An accessibility bus that goes away is let go
// and asked for afresh once. Only a session bus that goes away makes the
// bridge Gone, and the runtime drops it; the program goes on as before.
// Key presses and releases are offered to the registry's key listeners
// (DeviceEventController) only while a screen reader has registered one.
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
  // There is no session bus, or it went away: the bridge has stopped for good.
  bool Gone() const;
  // The application is in the registry's desktop.
  bool Embedded() const;
  // Whether a screen reader took the key (see AccessibilityBridge).
  bool KeyConsumed(const InputEvent& key);

  struct Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace runtime
