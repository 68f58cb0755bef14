// Controls made at run time, hiding, and properties by number.
#include "runtime/system/ControlOperations.h"

#include <optional>
#include <source_location>
#include <utility>

#include "runtime/system/Context.h"
#include "runtime/window/ImageControl.h"
#include "runtime/window/Property.h"
#include "runtime/window/RegionControl.h"

namespace runtime {
namespace {

// Each passes on where it was called from, so that a call without a runtime
// names the operation.
Window* CurrentWindow(std::source_location caller = std::source_location::current()) {
  // This is the window opened last that is still open. When there is none it is nullptr, and every
  // operation below then does nothing.
  return Context::Current(caller).TopOpenWindow();
}

Control* FindControl(int number, std::source_location caller = std::source_location::current()) {
  Window* window = CurrentWindow(caller);
  return window ? window->Find(number) : nullptr;
}

void SetVisibility(int first, int last, Visibility visibility,
                   std::source_location caller = std::source_location::current()) {
  Window* window = CurrentWindow(caller);
  if (!window) return;
  // A last of 0 means first alone, so HideControls(5) covers 5 .. 5. A last below first (7, 3)
  // matches no control.
  if (last == 0) last = first;
  for (const auto& control : window->Controls()) {
    if (control->Number() >= first && control->Number() <= last) control->SetVisibility(visibility);
  }
}

// Only "" and "0" count as off; any other text, such as "no" or "2", is on.
bool IsOn(std::string_view value) { return !value.empty() && value != "0"; }

int Create(int requested, int kind) {
  Window* window = CurrentWindow();
  if (!window) return 0;
  // For 0 the window picks a number no control has. A requested number already in use makes the
  // whole call give 0.
  int number = requested != 0 ? requested : window->UnusedNumber();
  if (window->Find(number)) return 0;
  std::unique_ptr<Control> control;
  if (kind == ControlKind::Image) {
    control = std::make_unique<ImageControl>(*window, number);
  } else if (kind == ControlKind::Region) {
    control = std::make_unique<RegionControl>(*window, number);
  } else {
    return 0;
  }
  // The new control starts hidden, so it is neither drawn nor hit before the program sets its
  // bounds.
  control->SetVisibility(Visibility::Hidden);
  window->Add(std::move(control));
  return number;
}

std::string Get(int number, int property) {
  Control* control = FindControl(number);
  if (!control) return {};
  // The control was found in the top open window, so CurrentWindow() is not null here. Its pixel
  // bounds are read back in the window's units.
  const Units& units = CurrentWindow()->GetUnits();
  Rect bounds = control->Bounds();
  switch (property) {
    case Prop::Text: return control->Text();
    case Prop::Xpos: return units.PixelsToTextX(bounds.x);
    case Prop::Ypos: return units.PixelsToTextY(bounds.y);
    case Prop::Width: return units.PixelsToTextX(bounds.width);
    case Prop::Height: return units.PixelsToTextY(bounds.height);
    case Prop::Imm:
    // On/off properties read as "1" or "0".
    case Prop::Centered: return control->FlagProperty(property) ? "1" : "0";
  }
  // Any other property number reads as "".
  return {};
}

void Set(int number, int property, std::string_view value) {
  Control* control = FindControl(number);
  if (!control) return;
  Edge edge = Edge::X;
  switch (property) {
    case Prop::Text: control->SetText(value); return;
    case Prop::Xpos: edge = Edge::X; break;
    case Prop::Ypos: edge = Edge::Y; break;
    case Prop::Width: edge = Edge::Width; break;
    case Prop::Height: edge = Edge::Height; break;
    case Prop::Imm:
    case Prop::Centered: control->SetFlagProperty(property, IsOn(value)); return;
    default: return;
  }
  // A value that Units::Parse rejects leaves both the place and the bounds as they were.
  const std::optional<UnitValue> given = Units::Parse(value);
  if (!given) return;
  // The side is kept as it was given, in the window's units, so that the
  // window laid out at another DPI derives its pixels from this value.
  ControlPlace place = control->GetPlace();
  PlacedSide& side = place.Side(edge);
  // The side is marked as set by the program and keeps the unit value it was given.
  side = PlacedSide{PlacedSide::From::Program, *given};
  // Only the one edge changes: setting Width recomputes bounds.width and leaves x, y and height as
  // they were.
  const int pixels = SidePixels(side, edge, CurrentWindow()->GetUnits());
  Rect bounds = control->Bounds();
  switch (edge) {
    case Edge::X: bounds.x = pixels; break;
    case Edge::Y: bounds.y = pixels; break;
    case Edge::Width: bounds.width = pixels; break;
    case Edge::Height: bounds.height = pixels; break;
  }
  control->SetPlace(std::move(place));
  control->SetBounds(bounds);
}

}  // namespace

// Each operation runs guarded: see Context::Guarded.

int CreateControl(int requested, int kind, int /*parent*/, int /*position*/) {
  // Parent and position are not used. When memory runs out, Guarded reports it once and this
  // returns 0.
  return Guarded(std::source_location::current(), [&] { return Create(requested, kind); });
}

void HideControls(int first, int last) {
  Guarded(std::source_location::current(), [&] { SetVisibility(first, last, Visibility::Hidden); });
}

void UnhideControls(int first, int last) {
  Guarded(std::source_location::current(), [&] { SetVisibility(first, last, Visibility::Shown); });
}

std::string GetProperty(int number, int property) {
  // When memory runs out, the property reads as an empty string.
  return Guarded(std::source_location::current(), [&] { return Get(number, property); });
}

void SetProperty(int number, int property, std::string_view value) {
  Guarded(std::source_location::current(), [&] { Set(number, property, value); });
}

void SetProperty(int control, int property, int value) {
  // The number is set as its decimal text. For on/off properties 0 is off and every other number
  // is on.
  Guarded(std::source_location::current(), [&] { Set(control, property, std::to_string(value)); });
}

}  // namespace runtime
