// A region's mouse events.
#include "runtime/window/RegionControl.h"

#include "runtime/events/EventNumber.h"
#include "runtime/window/Property.h"

namespace runtime {

// MouseDown is posted before the press is tracked. On release, MouseUp is posted before the base's
// Click posts Accepted, so the program sees MouseUp first.
void RegionControl::OnMouseDown() {
  if (reports_mouse_) Host().Post(Event::MouseDown, Number());
  PressableControl::OnMouseDown();
}

// Moves outside the region are not reported, but the base still tracks them to know where the
// pointer is.
void RegionControl::OnMouseMove(bool inside) {
  if (reports_mouse_ && inside) Host().Post(Event::MouseMove, Number());
  PressableControl::OnMouseMove(inside);
}

void RegionControl::OnMouseUp(bool inside) {
  if (reports_mouse_ && inside) Host().Post(Event::MouseUp, Number());
  PressableControl::OnMouseUp(inside);
}

// Accepted is posted on every click, whether Imm is on or off.
void RegionControl::Click() { Host().Post(Event::Accepted, Number()); }

// The mark covers the whole control, in its own device coordinates.
void RegionControl::PaintFocusAbove(Painter& painter) const {
  painter.DrawFocusRect({0, 0, DeviceBounds().width, DeviceBounds().height});
}

void RegionControl::SetFlagProperty(int property, bool on) {
  if (property != Prop::Imm || on == reports_mouse_) return;
  reports_mouse_ = on;
  Invalidate();  // it may have the focus, whose mark comes and goes with Imm
}

bool RegionControl::FlagProperty(int property) const {
  return property == Prop::Imm && reports_mouse_;
}

}  // namespace runtime
