// Finding the accessible object that a call on the accessibility bus is for, and writing references to objects.
#pragma once

#include <optional>
#include <string>
#include <systemd/sd-bus.h>
#include <vector>

#include "runtime/accessibility/atspi/AtspiBridge.h"
#include "runtime/accessibility/atspi/AtspiPaths.h"
#include "runtime/window/Accessible.h"

namespace runtime::atspi {

inline constexpr const char* kToolkitName = "quindle-runtime";

// The object of a call, in a fresh description of the tree.
struct Target {
  AccessibleApplication application;
  ObjectRef ref;
  const AccessibleWindow* window = nullptr;  // a window, or a control's window
  const AccessibleNode* node = nullptr;      // a control
  int index = -1;                            // in its parent
};

// False when the path names no object that exists now.
bool Resolve(AtspiBridge& bridge, const char* path, Target& target);
bool ResolveCall(sd_bus_message* m, void* userdata, Target& target);
inline AtspiBridge& BridgeOf(void* userdata) { return *static_cast<AtspiBridge*>(userdata); }
int UnknownObject(sd_bus_error* error);

// Appends (so): the object on this bus, or the null object.
int AppendRef(sd_bus_message* m, sd_bus* bus, const std::optional<ObjectRef>& ref);
// Replies to `m` with one (so).
int ReplyRef(sd_bus_message* m, const std::optional<ObjectRef>& ref);

AccessibleRole RoleOf(const Target& t);
std::string NameOf(const Target& t);  // UTF-8
int ChildCountOf(const Target& t);
std::optional<ObjectRef> ChildOf(const Target& t, int index);
std::vector<std::string> InterfacesOf(const Target& t);

// The interfaces' tables (AtspiAccessible.cpp, AtspiComponent.cpp, AtspiAction.cpp).
extern const sd_bus_vtable kAccessibleVtable[];
extern const sd_bus_vtable kApplicationVtable[];
extern const sd_bus_vtable kComponentVtable[];
extern const sd_bus_vtable kActionVtable[];
extern const sd_bus_vtable kTextVtable[];

}  // namespace runtime::atspi
