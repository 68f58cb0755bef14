// The accessibility module: connecting to the accessibility bus step by step, each bus a source of the event loop.
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <systemd/sd-bus.h>
#include <utility>

#include "runtime/accessibility/AccessibilityModule.h"
#include "runtime/loadable/ModuleEntry.h"
#include "runtime/accessibility/atspi/AtspiBridge.h"
#include "runtime/accessibility/atspi/AtspiPaths.h"


namespace runtime {
namespace {

constexpr const char* kLauncherName = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";

// The steps, told in Accessibility.h.
class Connection final : public AccessibilityBridge {
 public:
  Connection(BusWatch& w, AccessibleSource& s) : loop(w), source(s) {}
  ~Connection() override {
    Stop();
    bridge.reset();
    CloseBus(session);
    CloseBus(bus);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Start() override {
    if (sd_bus_open_user(&session) < 0 || !AskStatus()) {
      Stop();
      return false;
    }
    session_source = Watch(session, &Connection::OnSession);
    return true;
  }

  void TreeMayHaveChanged() override {
    if (gone || !embedded) return;
    bridge->Update();
  }

  bool Gone() const override { return gone; }
  bool Embedded() const override { return embedded && !gone; }

 private:
  BusWatch& loop;
  AccessibleSource& source;
  sd_bus* session = nullptr;
  BusWatch::SourceId session_source = 0;
  bool session_done = false;  // the session bus has told what it knows
  sd_bus* bus = nullptr;      // the accessibility bus
  BusWatch::SourceId bus_source = 0;
  sd_bus_slot* pending = nullptr;  // the one call in flight
  std::unique_ptr<atspi::AtspiBridge> bridge;
  bool embed_sent = false;
  bool embedded = false;
  bool gone = false;

  static void CloseBus(sd_bus*& which) {
    if (!which) return;
    sd_bus_close(which);
    which = sd_bus_unref(which);
  }

  // Stops listening; the connections are closed when the bridge is dropped,
  // outside any of their callbacks.
  void Stop() {
    gone = true;
    pending = sd_bus_slot_unref(pending);
    if (session_source) loop.Unwatch(std::exchange(session_source, 0));
    if (bus_source) loop.Unwatch(std::exchange(bus_source, 0));
  }

  // FIXME: the loop does not wait for sd_bus_get_timeout, so a call that is
  // never answered stays pending instead of failing after its timeout (the
  // program never waits for it, and the bridge then never starts).
  BusWatch::SourceId Watch(sd_bus* which, void (Connection::*on_ready)()) {
    return loop.Watch(
        sd_bus_get_fd(which), [this, on_ready] { (this->*on_ready)(); },
        [which] {
          const int events = sd_bus_get_events(which);
          return static_cast<short>(events < 0 ? POLLIN : events);
        });
  }

  // Handles what the bus has for us until nothing is left; false when it has gone.
  bool Pump(sd_bus* which) {
    for (;;) {
      const int r = sd_bus_process(which, nullptr);
      if (gone) return false;
      if (r < 0) {
        Stop();
        return false;
      }
      if (r == 0) break;
    }
    if (sd_bus_is_open(which) <= 0) {
      Stop();
      return false;
    }
    return true;
  }

  void OnSession() {
    if (!Pump(session)) return;
    if (session_done) {
      // Only the accessibility bus is needed from now on.
      loop.Unwatch(std::exchange(session_source, 0));
      CloseBus(session);
    }
  }

  void OnBus() {
    if (!Pump(bus)) return;
    if (!embed_sent && sd_bus_is_ready(bus) > 0) Embed();
  }

  // [Step 1] Is accessibility on?
  bool AskStatus() {
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(session, &call, kLauncherName, kLauncherPath,
                                           "org.freedesktop.DBus.Properties", "GetAll");
    if (r >= 0) r = sd_bus_message_append(call, "s", "org.a11y.Status");
    // A session without the launcher running has no assistive technology:
    // do not start it for nothing.
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0) r = sd_bus_call_async(session, &pending, call, &Connection::StatusReply, this, 0);
    sd_bus_message_unref(call);
    return r >= 0;
  }

  static int StatusReply(sd_bus_message* reply, void* self, sd_bus_error*) {
    static_cast<Connection*>(self)->OnStatus(reply);
    return 1;
  }

  void OnStatus(sd_bus_message* reply) {
    pending = sd_bus_slot_unref(pending);
    bool enabled = false;
    if (sd_bus_message_is_method_error(reply, nullptr) || !ReadStatus(reply, enabled) || !enabled) {
      session_done = true;
      Stop();
      return;
    }
    // [Step 2] Where is the accessibility bus?
    if (sd_bus_call_method_async(session, &pending, kLauncherName, kLauncherPath, "org.a11y.Bus", "GetAddress",
                                 &Connection::AddressReply, this, "") < 0) {
      Stop();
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

  static int AddressReply(sd_bus_message* reply, void* self, sd_bus_error*) {
    static_cast<Connection*>(self)->OnAddress(reply);
    return 1;
  }

  void OnAddress(sd_bus_message* reply) {
    pending = sd_bus_slot_unref(pending);
    session_done = true;
    const char* address = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "s", &address) < 0 ||
        !address || !*address) {
      Stop();
      return;
    }
    // [Step 3] The accessibility bus: serve the objects, then embed.
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address);
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
    if (r >= 0) {
      bridge = std::make_unique<atspi::AtspiBridge>(bus, source);
      r = bridge->Register();
    }
    if (r < 0) {
      Stop();
      return;
    }
    bus_source = Watch(bus, &Connection::OnBus);
  }

  void Embed() {
    embed_sent = true;
    const char* name = nullptr;
    int r = sd_bus_get_unique_name(bus, &name);
    sd_bus_message* call = nullptr;
    if (r >= 0) {
      r = sd_bus_message_new_method_call(bus, &call, kRegistryName, atspi::kRootPath, "org.a11y.atspi.Socket",
                                         "Embed");
    }
    if (r >= 0) r = sd_bus_message_append(call, "(so)", name, atspi::kRootPath);
    if (r >= 0) r = sd_bus_call_async(bus, &pending, call, &Connection::EmbedReply, this, 0);
    sd_bus_message_unref(call);
    if (r < 0) Stop();
  }

  static int EmbedReply(sd_bus_message* reply, void* self, sd_bus_error*) {
    static_cast<Connection*>(self)->OnEmbed(reply);
    return 1;
  }

  void OnEmbed(sd_bus_message* reply) {
    pending = sd_bus_slot_unref(pending);
    const char* desktop_name = nullptr;
    const char* desktop_path = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "(so)", &desktop_name, &desktop_path) < 0) {
      Stop();
      return;
    }
    bridge->SetDesktop(desktop_name, desktop_path);
    embedded = true;
    bridge->Update();  // what there is now; later changes are events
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
