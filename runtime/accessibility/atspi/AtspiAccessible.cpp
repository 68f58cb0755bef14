// The Accessible and Application interfaces of AT-SPI2: names, the tree, roles, states, relations.
#include <cstdint>
#include <string>

#include "runtime/accessibility/atspi/AtspiConstants.h"
#include "runtime/accessibility/atspi/AtspiTarget.h"
#include "runtime/loadable/Version.h"


namespace runtime::atspi {
namespace {

// Reported as the AtspiVersion property of the Application interface below. It is a fixed string,
// separate from the runtime's own version that the Version property reports.
constexpr const char* kAtspiVersion = "2.1";

// The path is resolved to a Target on every read, so a path whose window or control has gone
// answers the unknown-object error rather than an old name.
int GetName(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
            sd_bus_error* error) {
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t)) return UnknownObject(error);
  return sd_bus_message_append(reply, "s", NameOf(t).c_str());
}

// Shared getter for the Description, Locale, AccessibleId and HelpText properties. Each reads as
// an empty string for any path, and the path is never resolved.
int GetEmptyString(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "");
}

int GetParent(sd_bus* bus, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error* error) {
  AtspiBridge& bridge = BridgeOf(userdata);
  Target t;
  if (!Resolve(bridge, path, t)) return UnknownObject(error);
  // A control's parent is its window, with kind Window and id 0. A window's parent is the default
  // ObjectRef, which Update also uses as the parent of every window. Only the root itself reaches
  // the lines below.
  if (t.node) return AppendRef(reply, bus, ObjectRef{ObjectRef::Kind::Window, t.window->surface, 0});
  if (t.window) return AppendRef(reply, bus, ObjectRef{});
  // The root's parent is the desktop passed to SetDesktop. Until a non-empty name has been set, it
  // is sent as AppendRef's std::nullopt case.
  if (bridge.DesktopName().empty()) return AppendRef(reply, bus, std::nullopt);
  return sd_bus_message_append(reply, "(so)", bridge.DesktopName().c_str(), bridge.DesktopPath().c_str());
}

int GetChildCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                  sd_bus_error* error) {
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t)) return UnknownObject(error);
  return sd_bus_message_append(reply, "i", ChildCountOf(t));
}

int GetChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  int index = 0;
  // The index is read before the path is resolved, so a malformed argument returns the read error
  // even for an unknown object. Range checking of the index is left to ChildOf.
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  return ReplyRef(m, ChildOf(t, index));
}

int GetChildren(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // The array reply is built by hand. Any failing step skips the remaining ones, and the reply is
  // unreferenced on every path, including when it was never created.
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
  // Children are visited by index, 0 to ChildCountOf(t) - 1, through ChildOf, so this list matches
  // what ChildCount and GetChildAtIndex report. A failing append ends the loop early.
  for (int i = 0; r >= 0 && i < ChildCountOf(t); ++i) r = AppendRef(reply, sd_bus_message_get_bus(m), ChildOf(t, i));
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // t.index is whatever position Resolve stored for the target; it is sent without checking it
  // against the parent's children.
  return sd_bus_reply_method_return(m, "i", t.index);
}

// Builds one (ua(so)) entry: the relation type, then the controls it points at, all taken as
// controls of the given surface. Example: kRelationLabelFor with ids {4, 7} gives (type, [control
// 4, control 7]).
int AppendRelation(sd_bus_message* reply, sd_bus* bus, std::uint32_t type, SurfaceId surface,
                   const std::vector<int>& ids) {
  int r = sd_bus_message_open_container(reply, 'r', "ua(so)");
  if (r >= 0) r = sd_bus_message_append(reply, "u", type);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
  for (int id : ids) {
    if (r >= 0) r = AppendRef(reply, bus, ObjectRef{ObjectRef::Kind::Control, surface, id});
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  // Two closes: the first ends the inner array of references, the second ends the struct opened at
  // the top.
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

int GetRelationSet(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus* bus = sd_bus_message_get_bus(m);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
  // Only controls carry relations, so a window or the root answers with an empty array. A control
  // labelled by another control sends one LabelledBy entry holding that single id.
  if (r >= 0 && t.node && t.node->labelled_by) {
    r = AppendRelation(reply, bus, kRelationLabelledBy, t.window->surface, {*t.node->labelled_by});
  }
  // LabelFor lists every control this one labels, in label_for order. It is skipped when that list
  // is empty, so no entry with an empty target array is sent.
  if (r >= 0 && t.node && !t.node->label_for.empty()) {
    r = AppendRelation(reply, bus, kRelationLabelFor, t.window->surface, t.node->label_for);
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetRole(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  return sd_bus_reply_method_return(m, "u", RoleNumber(RoleOf(t)));
}

int GetRoleName(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // GetLocalizedRoleName is registered on this same handler, so both methods return the same text.
  return sd_bus_reply_method_return(m, "s", std::string(RoleName(RoleOf(t))).c_str());
}

int GetState(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // The root has neither a node nor a window, so it reports the default-constructed state set.
  AccessibleStates states;
  if (t.node) {
    states = t.node->states;
  } else if (t.window) {
    states = t.window->states;
  }
  const auto words = StateWords(states);
  // The state set is sent as exactly two 32-bit words taken from StateWords; the 2 is the array's
  // length.
  return sd_bus_reply_method_return(m, "au", 2, words[0], words[1]);
}

int GetAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // Every resolvable object reports the same single attribute, toolkit = kToolkitName. Resolving
  // only decides between that answer and the unknown-object error.
  return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", kToolkitName);
}

int GetApplication(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // Every resolvable object names the default ObjectRef as its application, which is the same
  // reference GetParent gives for a window.
  return ReplyRef(m, ObjectRef{});
}

int GetInterfaces(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
  // InterfacesOf decides which names are listed. After a failed append the loop still runs to its
  // end, but it appends nothing more.
  for (const std::string& name : InterfacesOf(t)) {
    if (r >= 0) r = sd_bus_message_append(reply, "s", name.c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

}  // namespace

// These properties have flags 0, not SD_BUS_VTABLE_PROPERTY_CONST, so their getters run again on
// every read and follow the tree as it changes.
const sd_bus_vtable kAccessibleVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", GetName, 0, 0),
    SD_BUS_PROPERTY("Description", "s", GetEmptyString, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", GetParent, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", GetChildCount, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", GetEmptyString, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", GetEmptyString, 0, 0),
    SD_BUS_PROPERTY("HelpText", "s", GetEmptyString, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRole", "", "u", GetRole, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetState", "", "au", GetState, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

namespace {


// ToolkitName, Version and AtspiVersion are registered with SD_BUS_VTABLE_PROPERTY_CONST, which
// marks their values as unchanging for the object's lifetime.
int GetToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", kToolkitName);
}

int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", runtime::kRuntimeVersion);
}

int GetAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", kAtspiVersion);
}

int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*) {
  // Reads back whatever SetId last stored on the bridge.
  return sd_bus_message_append(reply, "i", BridgeOf(userdata).ApplicationId());
}

// The registry gives the application its number.
int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata, sd_bus_error*) {
  int id = 0;
  // A failed read is returned as its negative code, and the stored id is left unchanged.
  if (int r = sd_bus_message_read(value, "i", &id); r < 0) return r;
  BridgeOf(userdata).SetApplicationId(id);
  return 1;
}

int GetLocale(sd_bus_message* m, void*, sd_bus_error*) {
  std::uint32_t category = 0;
  // The category argument is read only to consume it; every category is answered with an empty
  // locale.
  if (int r = sd_bus_message_read(m, "u", &category); r < 0) return r;
  return sd_bus_reply_method_return(m, "s", "");
}

}  // namespace

const sd_bus_vtable kApplicationVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace runtime::atspi
