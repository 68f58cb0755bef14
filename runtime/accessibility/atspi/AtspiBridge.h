// The application's accessible objects on the accessibility bus: their interfaces and the events that tell of changes.
//
// The bridge serves every object under ".../accessible" from a fresh
// description of the neutral tree (AccessibleSource), so that an answer is
// never stale; Update compares the description with the one before and
// emits what changed: windows made, gone and activated, children added and
// removed, states (checked, focused, ...) and names. Screen readers cache
// what they read and rely on these events to refresh it, and speak what the
// activation and focus events tell them.
#pragma once

#include <string>
#include <systemd/sd-bus.h>

#include "runtime/accessibility/atspi/AtspiPaths.h"
#include "runtime/window/Accessible.h"

namespace runtime::atspi {

class AtspiBridge {
 public:
  // Takes its own reference on `bus`.
  AtspiBridge(sd_bus* bus, AccessibleSource& source);
  ~AtspiBridge();
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  // Serves the objects; a negative errno when sd-bus refuses.
  int Register();
  // The registry's desktop, which is the application's parent.
  void SetDesktop(std::string name, std::string path);
  // Emits the events for what changed since the last call (the first call
  // announces, as below).
  void Update();
  // Takes the description as it is and tells of the active window and its
  // focused control, as if the user had just arrived there: for a registry
  // that has just embedded the application, or a screen reader that has just
  // begun to listen.
  void Announce();

  // For the interface handlers.
  AccessibleSource& Source() { return source_; }
  sd_bus* Bus() const { return bus_; }
  const std::string& DesktopName() const { return desktop_name_; }
  const std::string& DesktopPath() const { return desktop_path_; }
  int ApplicationId() const { return application_id_; }
  void SetApplicationId(int id) { application_id_ = id; }

 private:
  void EmitChildrenChanged(const ObjectRef& parent, bool added, int index, const ObjectRef& child);
  void EmitStates(const ObjectRef& object, AccessibleStates before, AccessibleStates after);
  // state-changed:focused and the focus event.
  void EmitFocus(const ObjectRef& object);
  // `text`, when given, is the event's value (a new name); otherwise it is 0.
  void EmitObject(const ObjectRef& object, const char* interface, const char* member, const std::string& detail,
                  int detail1, const std::string* text = nullptr);
  void UpdateWindow(const AccessibleWindow* before, const AccessibleWindow& after);

  sd_bus* bus_;
  AccessibleSource& source_;
  sd_bus_slot* slots_[8] = {};
  std::string desktop_name_;
  std::string desktop_path_;
  int application_id_ = 0;
  bool described_ = false;
  AccessibleApplication last_;
};

// The vtables, in AtspiObjects.cpp: serves the objects' interfaces on
// `bus`, keeping a slot in each of `slots` (at least kObjectSlots).
inline constexpr int kObjectSlots = 6;
int RegisterObjects(sd_bus* bus, AtspiBridge& bridge, sd_bus_slot** slots);

}  // namespace runtime::atspi
