// Serving the accessible objects: which object has which interface, and the empty cache.
//
// Every call resolves its object path against a fresh description
// (AtspiTarget), so an object that has gone answers "unknown object" instead
// of stale values. Texts are the runtime's Windows-1252 and go out as UTF-8.
#include <string>

#include "runtime/accessibility/atspi/AtspiBridge.h"
#include "runtime/accessibility/atspi/AtspiTarget.h"

namespace runtime::atspi {
namespace {

// The cache that readers fill themselves from: kept empty, so that they ask
// each object (the events keep what they asked up to date).
int GetItems(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
}

const sd_bus_vtable kCacheVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// Which objects have an interface: called by sd-bus for every path under the prefix.
int Find(sd_bus*, const char* path, const char* interface, void* userdata, void** found, sd_bus_error*) {
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t)) return 0;
  for (const std::string& name : InterfacesOf(t)) {
    if (name == interface) {
      *found = userdata;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int RegisterObjects(sd_bus* bus, AtspiBridge& bridge, sd_bus_slot** slots) {
  struct Interface {
    const char* name;
    const sd_bus_vtable* vtable;
  };
  const Interface interfaces[] = {{"org.a11y.atspi.Accessible", kAccessibleVtable},
                                  {"org.a11y.atspi.Application", kApplicationVtable},
                                  {"org.a11y.atspi.Component", kComponentVtable},
                                  {"org.a11y.atspi.Action", kActionVtable},
                                  {"org.a11y.atspi.Text", kTextVtable}};
  int slot = 0;
  for (const Interface& i : interfaces) {
    int r = sd_bus_add_fallback_vtable(bus, &slots[slot++], kAccessiblePrefix, i.name, i.vtable, Find, &bridge);
    if (r < 0) return r;
  }
  return sd_bus_add_object_vtable(bus, &slots[slot], kCachePath, "org.a11y.atspi.Cache", kCacheVtable, &bridge);
}

}  // namespace runtime::atspi
