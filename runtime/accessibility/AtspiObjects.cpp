// The AT-SPI2 interfaces of the accessible objects: Accessible, Application, Component, Action, Text and Cache.
//
// [SECTION] Finding the object a call is for
// [SECTION] Accessible
// [SECTION] Application
// [SECTION] Component
// [SECTION] Action
// [SECTION] Text
// [SECTION] Registration
//
// Every call resolves its object path against a fresh description, so an
// object that has gone answers "unknown object" instead of stale values.
// Texts are the runtime's Windows-1252 and go out as UTF-8.
#include <cerrno>
#include <string>
#include <vector>

#include "runtime/accessibility/AtspiBridge.h"
#include "runtime/accessibility/AtspiConstants.h"
#include "runtime/paint/Windows1252.h"

#ifndef QUINDLE_VERSION
// The version reported as Application.Version when the build does not define one.
#define QUINDLE_VERSION "0"
#endif

namespace runtime::atspi {
namespace {

// Given both as Application.ToolkitName and as the one "toolkit" attribute of every object.
constexpr const char* kToolkitName = "quindle-runtime";
constexpr const char* kAtspiVersion = "2.1";
// The description of every action, whatever the action's name.
constexpr const char* kClickDescription = "Clicks the control";

// [SECTION] Finding the object a call is for

struct Target {
  // The description this call resolved against; `window` and `node` point into this copy, so they
  // are valid only while this Target lives.
  AccessibleApplication application;
  ObjectRef ref;
  const AccessibleWindow* window = nullptr;  // a window, or a control's window
  const AccessibleNode* node = nullptr;      // a control
  // A window's place among the application's windows, or a control's among its window's children;
  // stays -1 for the application.
  int index = -1;                            // in its parent
};

// Parses the path, takes a fresh description, then finds the window by surface and, for a control,
// the child by id. Returns false for a null or unparsable path, or when no window has the surface
// or no child has the id.
bool Resolve(AtspiBridge& bridge, const char* path, Target& target) {
  std::optional<ObjectRef> ref = path ? ParsePath(path) : std::nullopt;
  if (!ref) return false;
  target.ref = *ref;
  target.application = bridge.Source().DescribeAccessible();
  if (ref->kind == ObjectRef::Kind::Application) return true;
  for (std::size_t w = 0; w < target.application.windows.size(); ++w) {
    const AccessibleWindow& window = target.application.windows[w];
    if (window.surface != ref->surface) continue;
    target.window = &window;
    if (ref->kind == ObjectRef::Kind::Window) {
      target.index = static_cast<int>(w);
      return true;
    }
    for (std::size_t n = 0; n < window.children.size(); ++n) {
      if (window.children[n].id == ref->id) {
        target.node = &window.children[n];
        target.index = static_cast<int>(n);
        return true;
      }
    }
  }
  return false;
}

// `userdata` is the bridge that RegisterObjects passed to sd-bus for every vtable.
AtspiBridge& BridgeOf(void* userdata) { return *static_cast<AtspiBridge*>(userdata); }

// Returns the negative result of sd_bus_error_set, which makes sd-bus send this error as the
// reply.
int UnknownObject(sd_bus_error* error) {
  return sd_bus_error_set(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "no such accessible object");
}

// Resolves the path of a method call; fills the error when it names nothing.
bool ResolveCall(sd_bus_message* m, void* userdata, Target& target) {
  return Resolve(BridgeOf(userdata), sd_bus_message_get_path(m), target);
}

// An empty name while the connection has none yet.
const char* UniqueName(sd_bus* bus) {
  const char* name = nullptr;
  return sd_bus_get_unique_name(bus, &name) >= 0 && name ? name : "";
}

// No reference becomes the pair of an empty bus name and the null path; any other becomes this
// connection's unique name and the object's path.
int AppendRef(sd_bus_message* m, sd_bus* bus, const std::optional<ObjectRef>& ref) {
  if (!ref) return sd_bus_message_append(m, "(so)", "", kNullPath);
  return sd_bus_message_append(m, "(so)", UniqueName(bus), PathOf(*ref).c_str());
}

AccessibleRole RoleOf(const Target& t) {
  if (t.node) return t.node->role;
  if (t.window) return t.window->role;
  return AccessibleRole::Application;
}

std::string NameOf(const Target& t) {
  if (t.node) return Windows1252ToUtf8(t.node->name);
  if (t.window) return Windows1252ToUtf8(t.window->name);
  return Windows1252ToUtf8(t.application.name);
}

// Controls have no children; a window's are its controls and the application's are its windows.
int ChildCountOf(const Target& t) {
  if (t.node) return 0;
  if (t.window) return static_cast<int>(t.window->children.size());
  return static_cast<int>(t.application.windows.size());
}

// Out-of-range indexes and any index on a control give no reference, which goes out as the null
// reference. For a window with 3 controls, index 2 names the third control and index 3 names
// nothing.
std::optional<ObjectRef> ChildOf(const Target& t, int index) {
  if (index < 0 || index >= ChildCountOf(t) || t.node) return std::nullopt;
  const auto at = static_cast<std::size_t>(index);
  if (t.window) return ObjectRef{ObjectRef::Kind::Control, t.window->surface, t.window->children[at].id};
  return ObjectRef{ObjectRef::Kind::Window, t.application.windows[at].surface, 0};
}

// The application has Accessible and Application; windows and controls have Accessible and
// Component; a control adds Action when it has actions and Text when it is a Label. Find uses this
// list to decide which interfaces exist on a path.
std::vector<std::string> InterfacesOf(const Target& t) {
  std::vector<std::string> interfaces{"org.a11y.atspi.Accessible"};
  if (!t.window) {
    interfaces.emplace_back("org.a11y.atspi.Application");
    return interfaces;
  }
  interfaces.emplace_back("org.a11y.atspi.Component");
  if (t.node && !t.node->actions.empty()) interfaces.emplace_back("org.a11y.atspi.Action");
  if (t.node && t.node->role == AccessibleRole::Label) interfaces.emplace_back("org.a11y.atspi.Text");
  return interfaces;
}

// [SECTION] Accessible

int GetName(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
            sd_bus_error* error) {
  // Property getters receive the path as an argument, so they use Resolve rather than ResolveCall.
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t)) return UnknownObject(error);
  return sd_bus_message_append(reply, "s", NameOf(t).c_str());
}

// Serves Description, Locale, AccessibleId and HelpText, all empty for every object.
int GetEmptyString(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "");
}

// The chain of parents runs control, window, application, then the registry's desktop.
int GetParent(sd_bus* bus, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error* error) {
  AtspiBridge& bridge = BridgeOf(userdata);
  Target t;
  if (!Resolve(bridge, path, t)) return UnknownObject(error);
  if (t.node) return AppendRef(reply, bus, ObjectRef{ObjectRef::Kind::Window, t.window->surface, 0});
  // The default reference is also what GetApplication sends for the application.
  if (t.window) return AppendRef(reply, bus, ObjectRef{});
  // While the bridge knows no desktop name, the application's parent is the null reference.
  if (bridge.DesktopName().empty()) return AppendRef(reply, bus, std::nullopt);
  return sd_bus_message_append(reply, "(so)", bridge.DesktopName().c_str(), bridge.DesktopPath().c_str());
}

int GetChildCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                  sd_bus_error* error) {
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t)) return UnknownObject(error);
  return sd_bus_message_append(reply, "i", ChildCountOf(t));
}

// The argument is read before resolving, so a malformed call gets the read error rather than
// "unknown object".
int GetChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  int index = 0;
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  // The reply is built by hand because the reference goes through AppendRef; sd_bus_send with no
  // bus sends on the message's own bus, and the reply is released on every path.
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = AppendRef(reply, sd_bus_message_get_bus(m), ChildOf(t, index));
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetChildren(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
  // Stops at the first failed append; its error is what the call returns.
  for (int i = 0; r >= 0 && i < ChildCountOf(t); ++i) r = AppendRef(reply, sd_bus_message_get_bus(m), ChildOf(t, i));
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // The application answers -1.
  return sd_bus_reply_method_return(m, "i", t.index);
}

// One relation: its type followed by the controls it points to, all in the same window `surface`.
int AppendRelation(sd_bus_message* reply, sd_bus* bus, std::uint32_t type, SurfaceId surface,
                   const std::vector<int>& ids) {
  int r = sd_bus_message_open_container(reply, 'r', "ua(so)");
  if (r >= 0) r = sd_bus_message_append(reply, "u", type);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
  for (int id : ids) {
    if (r >= 0) r = AppendRef(reply, bus, ObjectRef{ObjectRef::Kind::Control, surface, id});
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

// Only controls have relations; windows and the application answer an empty set. A control may
// carry one "labelled by" target and any number of "label for" targets.
int GetRelationSet(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus* bus = sd_bus_message_get_bus(m);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
  if (r >= 0 && t.node && t.node->labelled_by) {
    r = AppendRelation(reply, bus, kRelationLabelledBy, t.window->surface, {*t.node->labelled_by});
  }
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
  return sd_bus_reply_method_return(m, "s", std::string(RoleName(RoleOf(t))).c_str());
}

int GetState(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // The application keeps the default states; windows and controls give their own.
  AccessibleStates states;
  if (t.node) {
    states = t.node->states;
  } else if (t.window) {
    states = t.window->states;
  }
  const auto words = StateWords(states);
  // StateWords splits the states into the two 32-bit words of the AT-SPI state set, hence the
  // count of 2.
  return sd_bus_reply_method_return(m, "au", 2, words[0], words[1]);
}

int GetAttributes(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", kToolkitName);
}

int GetApplication(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  // Every object belongs to the one application.
  if (r >= 0) r = AppendRef(reply, sd_bus_message_get_bus(m), ObjectRef{});
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetInterfaces(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
  for (const std::string& name : InterfacesOf(t)) {
    if (r >= 0) r = sd_bus_message_append(reply, "s", name.c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// The properties carry no const flag, so sd-bus calls the getters on every read and they always
// resolve afresh. GetLocalizedRoleName shares GetRoleName, so role names are not translated.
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

// [SECTION] Application

int GetToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", kToolkitName);
}

int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", QUINDLE_VERSION);
}

int GetAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", kAtspiVersion);
}

int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", BridgeOf(userdata).ApplicationId());
}

// The registry gives the application its number.
int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata, sd_bus_error*) {
  int id = 0;
  if (int r = sd_bus_message_read(value, "i", &id); r < 0) return r;
  BridgeOf(userdata).SetApplicationId(id);
  return 1;
}

int GetLocale(sd_bus_message* m, void*, sd_bus_error*) {
  std::uint32_t category = 0;
  // The locale category is read only to consume the argument; the answer is always empty.
  if (int r = sd_bus_message_read(m, "u", &category); r < 0) return r;
  return sd_bus_reply_method_return(m, "s", "");
}

// ToolkitName, Version and AtspiVersion are marked const; Id is the only writable property.
const sd_bus_vtable kApplicationVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// [SECTION] Component

// The object's rectangle in the asked coordinates: the screen's, or its
// window's (a control's parent is its window; a window's is the desktop).
std::optional<Rect> ExtentsOf(const Target& t, std::uint32_t coords) {
  // The application has no rectangle; callers then use an empty Rect.
  if (!t.window) return std::nullopt;
  const Rect screen = t.window->bounds;
  // A window's parent is the desktop, so screen and parent coordinates both give its bounds, while
  // window coordinates put it at 0,0 with the same size.
  if (!t.node) return coords == kCoordScreen || coords == kCoordParent ? screen : Rect{0, 0, screen.width, screen.height};
  // Control bounds are relative to their window. For a window at (100,50) and a control at
  // (10,20,30,40), screen coordinates give (110,70,30,40), and any other coordinate type gives
  // (10,20,30,40).
  if (coords == kCoordScreen) return t.node->bounds.Translated(screen.x, screen.y);
  return t.node->bounds;
}

int ReadCoords(sd_bus_message* m, Point& point, std::uint32_t& coords) {
  // The arguments arrive as x, y, then the coordinate type.
  return sd_bus_message_read(m, "iiu", &point.x, &point.y, &coords);
}

int GetExtents(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  std::uint32_t coords = 0;
  if (int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  const Rect rect = ExtentsOf(t, coords).value_or(Rect{});
  return sd_bus_reply_method_return(m, "(iiii)", rect.x, rect.y, rect.width, rect.height);
}

int GetPosition(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  std::uint32_t coords = 0;
  if (int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  const Rect rect = ExtentsOf(t, coords).value_or(Rect{});
  return sd_bus_reply_method_return(m, "ii", rect.x, rect.y);
}

int GetSize(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // The size is the same in every coordinate type, so window coordinates are used.
  const Rect rect = ExtentsOf(t, kCoordWindow).value_or(Rect{});
  return sd_bus_reply_method_return(m, "ii", rect.width, rect.height);
}

int Contains(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Point point;
  std::uint32_t coords = 0;
  if (int r = ReadCoords(m, point, coords); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // The application's empty rectangle is what the point is tested against when it is the target.
  return sd_bus_reply_method_return(m, "b", ExtentsOf(t, coords).value_or(Rect{}).Contains(point) ? 1 : 0);
}

int GetAccessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Point point;
  std::uint32_t coords = 0;
  if (int r = ReadCoords(m, point, coords); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  std::optional<ObjectRef> found;
  // Only a window looks for a control under the point; controls and the application answer the
  // null reference. With the window at (100,50), screen point (130,80) becomes (30,30) in window
  // coordinates.
  if (t.window && !t.node) {
    // The point in the window's coordinates; the control made last lies on top.
    const Point at = coords == kCoordScreen || coords == kCoordParent
                         ? Point{point.x - t.window->bounds.x, point.y - t.window->bounds.y}
                         : point;
    for (const AccessibleNode& node : t.window->children) {
      // The loop does not stop at the first match, so the last matching child wins.
      if (node.bounds.Contains(at)) found = ObjectRef{ObjectRef::Kind::Control, t.window->surface, node.id};
    }
  }
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = AppendRef(reply, sd_bus_message_get_bus(m), found);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

int GetLayer(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // Controls are widgets; windows and the application report the window layer.
  return sd_bus_reply_method_return(m, "u", t.node ? kLayerWidget : kLayerWindow);
}

int GetMdiZOrder(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "n", std::int16_t{0}); }

int GetAlpha(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "d", 1.0); }

int GrabFocus(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // Only controls can take focus; the answer is whatever the source says about focusing that
  // control.
  const bool focused = t.node && BridgeOf(userdata).Source().FocusAccessible(t.window->surface, t.node->id);
  return sd_bus_reply_method_return(m, "b", focused ? 1 : 0);
}

// Windows and controls keep their places: moving, resizing and scrolling are refused.
int Refuse(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); }

// Every request to move, resize or scroll goes to Refuse.
const sd_bus_vtable kComponentVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", Contains, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", GetExtents, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetPosition", "u", "ii", GetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSize", "", "ii", GetSize, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLayer", "", "u", GetLayer, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMdiZOrder, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GrabFocus", "", "b", GrabFocus, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetExtents", "iiiiu", "b", Refuse, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "iiu", "b", Refuse, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetSize", "ii", "b", Refuse, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ScrollTo", "u", "b", Refuse, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ScrollToPoint", "uii", "b", Refuse, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// [SECTION] Action

int GetNActions(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error* error) {
  Target t;
  // Only controls have actions; any other object answers "unknown object".
  if (!Resolve(BridgeOf(userdata), path, t) || !t.node) return UnknownObject(error);
  return sd_bus_message_append(reply, "i", static_cast<int>(t.node->actions.size()));
}

// The action numbered `index` of the call's object; nullptr when there is none.
const std::string* ActionAt(const Target& t, int index) {
  // Null for a non-control or for an index outside 0 to size-1.
  if (!t.node || index < 0 || index >= static_cast<int>(t.node->actions.size())) return nullptr;
  return &t.node->actions[static_cast<std::size_t>(index)];
}

int ActionText(sd_bus_message* m, void* userdata, sd_bus_error* error, bool description) {
  int index = 0;
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  const std::string* action = ActionAt(t, index);
  // An index with no action gets an empty string, not an error.
  if (!action) return sd_bus_reply_method_return(m, "s", "");
  // The description is the same fixed text for every action; the name is the action's own text.
  return sd_bus_reply_method_return(m, "s", description ? kClickDescription : action->c_str());
}

int GetActionName(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  return ActionText(m, userdata, error, false);
}

int GetActionDescription(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  return ActionText(m, userdata, error, true);
}

int GetKeyBinding(sd_bus_message* m, void*, sd_bus_error*) {
  int index = 0;
  // The index is read only to consume the argument; there are no key bindings.
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  return sd_bus_reply_method_return(m, "s", "");
}

int GetActions(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(sss)");
  for (const std::string& action : t.node->actions) {
    // Each entry is the name, the fixed description and an empty key binding.
    if (r >= 0) r = sd_bus_message_append(reply, "(sss)", action.c_str(), kClickDescription, "");
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// Answers at once; the click itself happens on the loop's next turn.
int DoAction(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  int index = 0;
  if (int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  // The source is asked only when the index names an action; true means the source took it, not
  // that the click has happened.
  const bool done = ActionAt(t, index) && BridgeOf(userdata).Source().DoAccessibleAction(t.window->surface, t.node->id, index);
  return sd_bus_reply_method_return(m, "b", done ? 1 : 0);
}

// GetLocalizedName shares GetActionName, so action names are not translated.
const sd_bus_vtable kActionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", GetNActions, 0, 0),
    SD_BUS_METHOD("GetDescription", "i", "s", GetActionDescription, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetName", "i", "s", GetActionName, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", GetActionName, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", GetKeyBinding, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("DoAction", "i", "b", DoAction, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// [SECTION] Text

// A label's text is Windows-1252: one byte is one character, so offsets
// count bytes and each piece is converted to UTF-8 on its way out.
int GetCharacterCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                      sd_bus_error* error) {
  Target t;
  if (!Resolve(BridgeOf(userdata), path, t) || !t.node) return UnknownObject(error);
  // One byte per character, so the byte count is the character count.
  return sd_bus_message_append(reply, "i", static_cast<int>(t.node->text.size()));
}

int GetCaretOffset(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // There is no caret, so the offset is always 0.
  return sd_bus_message_append(reply, "i", 0);
}

// GetText(start, end): end -1 means the end; offsets outside the text are clamped.
int GetText(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  int start = 0;
  int end = 0;
  if (int r = sd_bus_message_read(m, "ii", &start, &end); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t) || !t.node) return UnknownObject(error);
  const std::string& text = t.node->text;
  const int length = static_cast<int>(text.size());
  // Clamping with "Hello" (5): (2,-1) gives "llo", (-3,2) gives "He", (4,1) moves start to 1 and
  // gives "", (7,9) gives "".
  if (end < 0 || end > length) end = length;
  if (start < 0) start = 0;
  if (start > end) start = end;
  const std::string piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  // Only the chosen piece is converted, so offsets stay byte offsets and never fall inside a
  // multi-byte UTF-8 character.
  return sd_bus_reply_method_return(m, "s", Windows1252ToUtf8(piece).c_str());
}

const sd_bus_vtable kTextVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("CharacterCount", "i", GetCharacterCount, 0, 0),
    SD_BUS_PROPERTY("CaretOffset", "i", GetCaretOffset, 0, 0),
    SD_BUS_METHOD("GetText", "ii", "s", GetText, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// The cache that readers fill themselves from: kept empty, so that they ask
// each object (the events keep what they asked up to date).
int GetItems(sd_bus_message* m, void*, sd_bus_error*) {
  // An array of zero items.
  return sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
}

const sd_bus_vtable kCacheVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// [SECTION] Registration

// Which objects have an interface: called by sd-bus for every path under the prefix.
int Find(sd_bus*, const char* path, const char* interface, void* userdata, void** found, sd_bus_error*) {
  // Returning 1 with `found` set to the bridge makes sd-bus dispatch to the interface's vtable
  // with the bridge as userdata. Returning 0 tells sd-bus this path does not have the interface,
  // so objects that have gone and interfaces an object lacks are answered by sd-bus itself.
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

// Adds the five interface vtables as fallbacks under the prefix, each filtered by Find, then the
// Cache at its own fixed path. `slots` must hold six entries; the first failure is returned,
// leaving the slots already filled for the caller, who owns them.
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
