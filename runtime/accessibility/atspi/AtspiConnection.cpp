// The accessibility module: following the session's switch and the registry, each bus a source of the event loop.
//
// [SECTION] The session bus: the switch and the launcher
// [SECTION] The accessibility bus: serving, embedding, listeners
// [SECTION] Keys
//
// A bus is closed only outside its own sd_bus_process: a callback that finds
// the accessibility bus broken marks it, and the bus is let go at the next
// safe point (after processing, before the tree is compared, after a key).
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <systemd/sd-bus.h>
#include <utility>

#include "runtime/accessibility/AccessibilityModule.h"
#include "runtime/accessibility/atspi/AtspiBridge.h"
#include "runtime/accessibility/atspi/AtspiKeys.h"
#include "runtime/accessibility/atspi/AtspiPaths.h"
#include "runtime/loadable/ModuleEntry.h"


namespace runtime {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLauncherName = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
// How long the launcher or the registry may leave a call unanswered.
constexpr std::uint64_t kCallTimeoutUsec = 5'000'000;
// A screen reader registers its event listeners in a burst: the application
// is announced once the burst is over.
constexpr std::chrono::milliseconds kAnnounceDelay{300};

constexpr const char* kSwitchMatch =
    "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged',arg0='org.a11y.Status'";
constexpr const char* kLauncherOwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.a11y.Bus'";
constexpr const char* kRegistryOwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.a11y.atspi.Registry'";
constexpr const char* kEventListenerMatch =
    "type='signal',path='/org/a11y/atspi/registry',interface='org.a11y.atspi.Registry',"
    "member='EventListenerRegistered'";
constexpr const char* kKeyListenerAddedMatch =
    "type='signal',path='/org/a11y/atspi/registry/deviceeventcontroller',member='KeystrokeListenerRegistered'";
constexpr const char* kKeyListenerRemovedMatch =
    "type='signal',path='/org/a11y/atspi/registry/deviceeventcontroller',member='KeystrokeListenerDeregistered'";

// Makes a member function an sd-bus handler.
template <void (*Body)(class Connection&, sd_bus_message*)>
int Handler(sd_bus_message* m, void* self, sd_bus_error*) {
  Body(*static_cast<Connection*>(self), m);
  return 0;
}

// Without flushing: a peer that has stopped reading must not hold the program.
void CloseBus(sd_bus*& which) {
  if (!which) return;
  sd_bus_close(which);
  which = sd_bus_unref(which);
}

// The steps, told in Accessibility.h.
class Connection final : public AccessibilityBridge {
 public:
  Connection(BusWatch& w, AccessibleSource& s) : loop(w), source(s) {}
  ~Connection() override {
    Stop();
    DropBus();
    for (sd_bus_slot*& slot : session_slots) slot = sd_bus_slot_unref(slot);
    CloseBus(session);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Start() override {
    int r = sd_bus_open_user(&session);
    // Every call, those sd-bus makes itself (Hello, AddMatch) included, times out.
    if (r >= 0) r = sd_bus_set_method_call_timeout(session, kCallTimeoutUsec);
    if (r >= 0) r = sd_bus_add_match_async(session, &session_slots[0], kSwitchMatch, &Handler<OnSwitch>, nullptr, this);
    if (r >= 0) {
      r = sd_bus_add_match_async(session, &session_slots[1], kLauncherOwnerMatch, &Handler<OnLauncherOwner>, nullptr,
                                 this);
    }
    if (r < 0 || !AskStatus()) {
      Stop();
      return false;
    }
    session_source = Watch(session, &Connection::OnSession, [] { return std::optional<Clock::time_point>(); });
    return true;
  }

  void TreeMayHaveChanged() override {
    SettleBus();
    if (gone || !embedded) return;
    bridge->Update();
  }

  bool Gone() const override { return gone; }
  bool Embedded() const override { return embedded && !gone; }

  bool KeyConsumed(const InputEvent& key) override {
    if (gone || !embedded || key_listeners <= 0) return false;
    const bool consumed = atspi::OfferKey(bus, key, atspi::kKeyAnswerBound);
    SettleBus();
    return consumed;
  }

 private:
  BusWatch& loop;
  AccessibleSource& source;
  bool gone = false;  // the session bus has gone: nothing more can happen

  sd_bus* session = nullptr;
  BusWatch::SourceId session_source = 0;
  sd_bus_slot* session_slots[2] = {};  // the switch's and the launcher's matches
  sd_bus_slot* session_call = nullptr;  // the status or the address, in flight
  bool ask_again = false;               // the switch changed while the status was asked

  sd_bus* bus = nullptr;  // the accessibility bus, while the switch is on
  BusWatch::SourceId bus_source = 0;
  sd_bus_slot* bus_slots[4] = {};  // the registry's, event listeners' and key listeners' matches
  sd_bus_slot* embed_call = nullptr;
  sd_bus_slot* listeners_call = nullptr;
  std::unique_ptr<atspi::AtspiBridge> bridge;
  bool embed_sent = false;
  bool embedded = false;
  bool was_embedded = false;  // this bus has held the application: worth asking for again once lost
  bool drop_bus = false;      // broken: let go at the next safe point
  int key_listeners = 0;
  std::string last_listener;  // the bus name that last registered an event listener
  std::optional<Clock::time_point> announce_at;

  // Stops listening to the session; what the buses hold is let go with the connection.
  void Stop() {
    gone = true;
    session_call = sd_bus_slot_unref(session_call);
    if (session_source) loop.Unwatch(std::exchange(session_source, 0));
    if (bus_source) loop.Unwatch(std::exchange(bus_source, 0));
  }

  BusWatch::SourceId Watch(sd_bus* which, void (Connection::*on_ready)(),
                           std::function<std::optional<Clock::time_point>()> extra) {
    return loop.Watch(
        sd_bus_get_fd(which), [this, on_ready] { (this->*on_ready)(); },
        [which] {
          const int events = sd_bus_get_events(which);
          return static_cast<short>(events < 0 ? POLLIN : events);
        },
        [which, extra] {
          // sd-bus gives the time its earliest pending call times out, on the
          // monotonic clock (0: messages already wait).
          std::optional<Clock::time_point> due = extra();
          std::uint64_t usec = 0;
          if (sd_bus_get_timeout(which, &usec) >= 0 && usec != UINT64_MAX) {
            const Clock::time_point at{std::chrono::microseconds(usec)};
            if (!due || at < *due) due = at;
          }
          return due;
        });
  }

  // Handles what the bus has for us until nothing is left; false when it has broken.
  static bool Pump(sd_bus* which) {
    for (;;) {
      const int r = sd_bus_process(which, nullptr);
      if (r < 0) return false;
      if (r == 0) break;
    }
    return sd_bus_is_open(which) > 0;
  }

  // [SECTION] The session bus: the switch and the launcher

  void OnSession() {
    if (!Pump(session)) Stop();
  }

  // [Step 1] Is accessibility on? Asked again whenever the switch or the launcher changes.
  bool AskStatus() {
    if (session_call) {
      ask_again = true;
      return true;
    }
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(session, &call, kLauncherName, kLauncherPath,
                                           "org.freedesktop.DBus.Properties", "GetAll");
    if (r >= 0) r = sd_bus_message_append(call, "s", "org.a11y.Status");
    // A session without the launcher running has no assistive technology:
    // do not start it for nothing.
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0) r = sd_bus_call_async(session, &session_call, call, &Handler<OnStatus>, this, kCallTimeoutUsec);
    sd_bus_message_unref(call);
    return r >= 0;
  }

  static void OnSwitch(Connection& c, sd_bus_message*) { (void)c.AskStatus(); }

  static void OnLauncherOwner(Connection& c, sd_bus_message* m) {
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return;
    // A launcher that has gone takes its bus along, which the bus itself tells.
    if (new_owner && *new_owner) (void)c.AskStatus();
  }

  static void OnStatus(Connection& c, sd_bus_message* reply) {
    c.session_call = sd_bus_slot_unref(c.session_call);
    bool enabled = false;
    // No launcher, or none that answers in time: off until the switch or the launcher changes.
    const bool known = !sd_bus_message_is_method_error(reply, nullptr) && ReadStatus(reply, enabled);
    if (std::exchange(c.ask_again, false)) {
      (void)c.AskStatus();
      return;
    }
    if (!known || !enabled) {
      c.DropBus();
      return;
    }
    if (c.bus) return;  // already there
    // [Step 2] Where is the accessibility bus?
    if (sd_bus_call_method_async(c.session, &c.session_call, kLauncherName, kLauncherPath, "org.a11y.Bus",
                                 "GetAddress", &Handler<OnAddress>, &c, "") < 0) {
      c.session_call = nullptr;
    }
  }

  // Reads the a{sv} of org.a11y.Status: on when either flag is.
  static bool ReadStatus(sd_bus_message* reply, bool& enabled) {
    if (sd_bus_message_enter_container(reply, 'a', "{sv}") < 0) return false;
    for (;;) {
      int r = sd_bus_message_enter_container(reply, 'e', "sv");
      if (r < 0) return false;
      if (r == 0) break;
      const char* name = nullptr;
      if (sd_bus_message_read(reply, "s", &name) < 0) return false;
      const bool flag = std::strcmp(name, "IsEnabled") == 0 || std::strcmp(name, "ScreenReaderEnabled") == 0;
      if (flag && sd_bus_message_enter_container(reply, 'v', "b") > 0) {
        int value = 0;
        if (sd_bus_message_read(reply, "b", &value) < 0) return false;
        enabled = enabled || value != 0;
        if (sd_bus_message_exit_container(reply) < 0) return false;
      } else if (sd_bus_message_skip(reply, "v") < 0) {
        return false;
      }
      if (sd_bus_message_exit_container(reply) < 0) return false;
    }
    return sd_bus_message_exit_container(reply) >= 0;
  }

  static void OnAddress(Connection& c, sd_bus_message* reply) {
    c.session_call = sd_bus_slot_unref(c.session_call);
    if (std::exchange(c.ask_again, false)) {
      (void)c.AskStatus();  // the switch changed meanwhile: ask afresh
      return;
    }
    const char* address = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "s", &address) < 0 ||
        !address || !*address) {
      return;
    }
    c.Connect(address);
  }

  // [SECTION] The accessibility bus: serving, embedding, listeners

  // [Step 3] Serve the objects, listen to the registry, then embed once connected.
  void Connect(const char* address) {
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address);
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec);
    if (r >= 0) r = sd_bus_start(bus);
    if (r >= 0) {
      bridge = std::make_unique<atspi::AtspiBridge>(bus, source);
      r = bridge->Register();
    }
    const struct {
      const char* rule;
      sd_bus_message_handler_t handler;
    } matches[] = {{kRegistryOwnerMatch, &Handler<OnRegistryOwner>},
                   {kEventListenerMatch, &Handler<OnEventListener>},
                   {kKeyListenerAddedMatch, &Handler<OnKeyListenersChanged>},
                   {kKeyListenerRemovedMatch, &Handler<OnKeyListenersChanged>}};
    for (std::size_t i = 0; i < std::size(matches) && r >= 0; ++i) {
      r = sd_bus_add_match_async(bus, &bus_slots[i], matches[i].rule, matches[i].handler, nullptr, this);
    }
    if (r < 0) {
      DropBus();
      return;
    }
    bus_source = Watch(bus, &Connection::OnBus, [this] { return announce_at; });
  }

  // Lets the accessibility bus go: the switch is off, or the bus broke.
  void DropBus() {
    if (bus_source) loop.Unwatch(std::exchange(bus_source, 0));
    bridge.reset();
    for (sd_bus_slot*& slot : bus_slots) slot = sd_bus_slot_unref(slot);
    embed_call = sd_bus_slot_unref(embed_call);
    listeners_call = sd_bus_slot_unref(listeners_call);
    CloseBus(bus);
    embed_sent = embedded = was_embedded = drop_bus = false;
    key_listeners = 0;
    last_listener.clear();
    announce_at.reset();
  }

  // A broken accessibility bus is let go here, never inside its own processing;
  // one that had held the application is asked for again once (a new launcher
  // or bus may be there).
  void SettleBus() {
    if (!drop_bus || gone) return;
    const bool ask = was_embedded;
    DropBus();
    if (ask) (void)AskStatus();
  }

  void OnBus() {
    if (!Pump(bus)) drop_bus = true;
    if (!drop_bus && !embed_sent && sd_bus_is_ready(bus) > 0) Embed();
    if (announce_at && Clock::now() >= *announce_at) {
      // Once due, the deadline goes, announced or not: a deadline left in the
      // past would wake the loop at once for ever.
      announce_at.reset();
      if (!drop_bus && embedded) bridge->Announce();
    }
    SettleBus();
  }

  void Embed() {
    embed_sent = true;
    embed_call = sd_bus_slot_unref(embed_call);
    const char* name = nullptr;
    int r = sd_bus_get_unique_name(bus, &name);
    sd_bus_message* call = nullptr;
    if (r >= 0) {
      r = sd_bus_message_new_method_call(bus, &call, kRegistryName, atspi::kRootPath, "org.a11y.atspi.Socket",
                                         "Embed");
    }
    if (r >= 0) r = sd_bus_message_append(call, "(so)", name, atspi::kRootPath);
    if (r >= 0) r = sd_bus_call_async(bus, &embed_call, call, &Handler<OnEmbed>, this, kCallTimeoutUsec);
    sd_bus_message_unref(call);
    if (r >= 0) r = atspi::AskKeyListeners(bus, &listeners_call, &Handler<OnKeyListeners>, this, kCallTimeoutUsec);
    if (r < 0) drop_bus = true;
  }

  static void OnEmbed(Connection& c, sd_bus_message* reply) {
    c.embed_call = sd_bus_slot_unref(c.embed_call);
    const char* desktop_name = nullptr;
    const char* desktop_path = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "(so)", &desktop_name, &desktop_path) < 0) {
      // No registry that answers: embedded again when one takes the name.
      return;
    }
    c.bridge->SetDesktop(desktop_name, desktop_path);
    c.embedded = c.was_embedded = true;
    c.bridge->Announce();  // what there is now; later changes are events
  }

  // A new registry knows nothing of the application: it is embedded afresh.
  static void OnRegistryOwner(Connection& c, sd_bus_message* m) {
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return;
    if (!new_owner || !*new_owner) {
      c.embedded = false;
      c.key_listeners = 0;
      c.last_listener.clear();
      return;
    }
    // The first registry, started by the embedding in flight, gets that one.
    if (c.embed_call && (!old_owner || !*old_owner)) return;
    c.embedded = false;
    c.Embed();
  }

  // A screen reader that starts listening hears where the user is.
  static void OnEventListener(Connection& c, sd_bus_message* m) {
    const char* listener = nullptr;
    if (sd_bus_message_read(m, "s", &listener) < 0 || !listener || c.last_listener == listener) return;
    c.last_listener = listener;
    c.announce_at = Clock::now() + kAnnounceDelay;
  }

  static void OnKeyListenersChanged(Connection& c, sd_bus_message*) {
    c.listeners_call = sd_bus_slot_unref(c.listeners_call);
    if (atspi::AskKeyListeners(c.bus, &c.listeners_call, &Handler<OnKeyListeners>, &c, kCallTimeoutUsec) < 0) {
      c.key_listeners = 0;
    }
  }

  static void OnKeyListeners(Connection& c, sd_bus_message* reply) {
    c.listeners_call = sd_bus_slot_unref(c.listeners_call);
    c.key_listeners = atspi::CountKeyListeners(reply);
  }
};

}  // namespace
}  // namespace runtime

// The module's entry: see AccessibilityModule.h.
QUINDLE_MODULE_ENTRY runtime::AccessibilityBridge* quindle_open_accessibility(const char* version, std::string& error,
                                                                             runtime::BusWatch& watch,
                                                                             runtime::AccessibleSource& source) {
  if (!runtime::AcceptRuntimeVersion(runtime::kAccessibilityModuleFile, version, error)) return nullptr;
  return new runtime::Connection(watch, source);
}
