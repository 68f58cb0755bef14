// The Component interface of AT-SPI2: extents on the screen, hit tests, layers and focus.
#include <cstdint>
#include <string>

#include "runtime/accessibility/atspi/AtspiConstants.h"
#include "runtime/accessibility/atspi/AtspiTarget.h"

namespace runtime::atspi {
namespace {

// The object's rectangle in the asked coordinates: the screen's, or its
// window's (a control's parent is its window; a window's is the desktop).
std::optional<Rect> ExtentsOf(const Target& t, std::uint32_t coords) {
  // A target without a window has no extents; the callers turn that into an all-zero rectangle.
  if (!t.window) return std::nullopt;
  const Rect screen = t.window->bounds;
  // Without a node the target is the window itself: its parent is the desktop, so screen and
  // parent coordinates both give its screen bounds, while window coordinates put it at 0,0 with
  // the same size.
  if (!t.node) return coords == kCoordScreen || coords == kCoordParent ? screen : Rect{0, 0, screen.width, screen.height};
  // Node bounds are stored relative to their window, so screen coordinates add the window's
  // origin: a window at (100, 50) and a control at (10, 20) give (110, 70).
  if (coords == kCoordScreen) return t.node->bounds.Translated(screen.x, screen.y);
  // A control's parent is its window, so window and parent coordinates give the same rectangle;
  // any other coordinate number lands here too.
  return t.node->bounds;
}

// The point comes first, then the coordinate type, matching the iiu signature that Contains and
// GetAccessibleAtPoint take.
int ReadCoords(sd_bus_message* m, Point& point, std::uint32_t& coords) {
  return sd_bus_message_read(m, "iiu", &point.x, &point.y, &coords);
}

// The coordinate type is read before the target is resolved, so a malformed call fails with
// sd-bus's error rather than an unknown-object one.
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

// The size does not depend on the coordinate type, so window coordinates are used.
int GetSize(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  const Rect rect = ExtentsOf(t, kCoordWindow).value_or(Rect{});
  return sd_bus_reply_method_return(m, "ii", rect.width, rect.height);
}

// The point is tested in the coordinates it was given in, against the extents computed for those
// same coordinates.
int Contains(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Point point;
  std::uint32_t coords = 0;
  if (int r = ReadCoords(m, point, coords); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  return sd_bus_reply_method_return(m, "b", ExtentsOf(t, coords).value_or(Rect{}).Contains(point) ? 1 : 0);
}

int GetAccessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Point point;
  std::uint32_t coords = 0;
  if (int r = ReadCoords(m, point, coords); r < 0) return r;
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  std::optional<ObjectRef> found;
  // Only a window is searched, and only its direct children; a control, or a target without a
  // window, finds nothing.
  if (t.window && !t.node) {
    // The point in the window's coordinates; the control made last lies on top.
    const Point at = coords == kCoordScreen || coords == kCoordParent
                         ? Point{point.x - t.window->bounds.x, point.y - t.window->bounds.y}
                         : point;
    for (const AccessibleNode& node : t.window->children) {
      // There is no break, so each match overwrites the one before: of two overlapping controls,
      // the one later in the list wins.
      if (node.bounds.Contains(at)) found = ObjectRef{ObjectRef::Kind::Control, t.window->surface, node.id};
    }
  }
  return ReplyRef(m, found);
}

int GetLayer(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // Controls sit on the widget layer; windows and any other target without a node sit on the
  // window layer.
  return sd_bus_reply_method_return(m, "u", t.node ? kLayerWidget : kLayerWindow);
}

int GetMdiZOrder(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "n", std::int16_t{0}); }

int GetAlpha(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "d", 1.0); }

int GrabFocus(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  Target t;
  if (!ResolveCall(m, userdata, t)) return UnknownObject(error);
  // Only a control can take focus, and the reply is whatever the source reports; a window replies
  // false without asking it.
  const bool focused = t.node && BridgeOf(userdata).Source().FocusAccessible(t.window->surface, t.node->id);
  return sd_bus_reply_method_return(m, "b", focused ? 1 : 0);
}

// Windows and controls keep their places: moving, resizing and scrolling are refused.
int Refuse(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); }

}  // namespace

// Each entry's in and out signatures must match what its handler reads and replies; the five
// methods that move, resize or scroll all go to Refuse.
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

}  // namespace runtime::atspi
