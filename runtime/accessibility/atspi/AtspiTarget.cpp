// Resolving object paths against a fresh description of the tree, and references to objects.
#include "runtime/accessibility/atspi/AtspiTarget.h"

#include "runtime/paint/Windows1252.h"

namespace runtime::atspi {

// Parses first, so a null or malformed path fails before the bridge is asked for a description.
// window and node point into target.application, so they are valid only while this Target is
// unchanged.
bool Resolve(AtspiBridge& bridge, const char* path, Target& target) {
  std::optional<ObjectRef> ref = path ? ParsePath(path) : std::nullopt;
  if (!ref) return false;
  target.ref = *ref;
  target.application = bridge.Source().DescribeAccessible();
  if (ref->kind == ObjectRef::Kind::Application) return true;
  // Windows match by surface; index is a window's position in application.windows, or a control's
  // position in its window's children.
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
  // Reached when no window has that surface or the window has no control with that id; target may
  // already hold a window pointer and is not to be used.
  return false;
}

// Returns sd_bus_error_set's negative code, so a method handler can return it directly as its
// result.
int UnknownObject(sd_bus_error* error) {
  return sd_bus_error_set(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "no such accessible object");
}

// Resolves the path that a method call is addressed to.
bool ResolveCall(sd_bus_message* m, void* userdata, Target& target) {
  return Resolve(BridgeOf(userdata), sd_bus_message_get_path(m), target);
}

namespace {

const char* UniqueName(sd_bus* bus) {
  const char* name = nullptr;
  return sd_bus_get_unique_name(bus, &name) >= 0 && name ? name : "";
}

}  // namespace

// A missing object goes out as an empty bus name with kNullPath.
int AppendRef(sd_bus_message* m, sd_bus* bus, const std::optional<ObjectRef>& ref) {
  if (!ref) return sd_bus_message_append(m, "(so)", "", kNullPath);
  return sd_bus_message_append(m, "(so)", UniqueName(bus), PathOf(*ref).c_str());
}

// The reply is unreferenced whether or not it was sent; the result is the first negative code,
// else that of sd_bus_send.
int ReplyRef(sd_bus_message* m, const std::optional<ObjectRef>& ref) {
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = AppendRef(reply, sd_bus_message_get_bus(m), ref);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// A control's Target also carries its window, so the node is checked first.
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

int ChildCountOf(const Target& t) {
  if (t.node) return 0;
  if (t.window) return static_cast<int>(t.window->children.size());
  return static_cast<int>(t.application.windows.size());
}

// With three controls in a window, index 1 gives a Control ref of that window's surface and
// children[1].id, while index 3 or -1 gives nothing.
std::optional<ObjectRef> ChildOf(const Target& t, int index) {
  if (index < 0 || index >= ChildCountOf(t) || t.node) return std::nullopt;
  const auto at = static_cast<std::size_t>(index);
  if (t.window) return ObjectRef{ObjectRef::Kind::Control, t.window->surface, t.window->children[at].id};
  return ObjectRef{ObjectRef::Kind::Window, t.application.windows[at].surface, 0};
}

// Only the application has no window, and it gets Application instead of Component; Action goes
// only to controls with actions and Text only to labels.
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


}  // namespace runtime::atspi
