// An open window: routing input, focus, and painting the dirty part.
#include "runtime/window/Window.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "runtime/events/EventNumber.h"
#include "runtime/paint/Painter.h"
#include "runtime/picture/ProgramIcon.h"
#include "runtime/window/Button.h"

namespace runtime {

Window::Window(Display& display, const ModuleList& modules, Pictures& pictures, EventSink sink, CancelAction cancel)
    : display_(display), modules_(modules), pictures_(pictures), sink_(std::move(sink)), cancel_(cancel), dpi_(display.Dpi()),
      scale_(display.Scale()) {}

Window::~Window() {
  if (surface_ != 0) display_.DestroySurface(surface_);
}

std::expected<void, RuntimeError> Window::Create(const SurfaceOptions& options, std::size_t largest_allocation) {
  // The framebuffer first: a window that cannot have one leaves no surface behind.
  std::optional<Bitmap> frame =
      Bitmap::Allocate(options.client.width, options.client.height, kWindowFace, largest_allocation);
  if (!frame) {
    return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {},
                                     "no memory for a framebuffer of " + std::to_string(options.client.width) +
                                         " x " + std::to_string(options.client.height) + " pixels"));
  }
  surface_ = display_.CreateSurface(options);
  if (surface_ == 0) {
    return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, "the display could not create the window"));
  }
  title_ = options.title;
  kind_ = options.kind;
  largest_allocation_ = largest_allocation;
  frame_ = std::move(*frame);
  frame_is_face_ = true;
  dirty_ = frame_.Bounds();
  return {};
}

std::expected<void, RuntimeError> Window::ChangeScale(int dpi, DeviceScale scale) {
  auto laid = LayOutAt(dpi, scale);
  if (surface_ != 0) display_.SetSurfaceScale(surface_, dpi_, scale_, frame_.GetSize());
  return laid;
}

std::expected<void, RuntimeError> Window::LayOutAt(int dpi, DeviceScale scale) {
  if (dpi == dpi_ && scale == scale_) return {};
  if (!layout_) {
    return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, "the window cannot be laid out again"));
  }
  auto laid = layout_->Lay(*this, dpi, scale);
  if (!laid) return std::unexpected(laid.error());
  assert(laid->controls.size() == controls_.size() && "a layout places every control");
  const Size device = scale.Map(laid->client);
  std::optional<Bitmap> frame = Bitmap::Allocate(device.width, device.height, kWindowFace, largest_allocation_);
  if (!frame) {
    return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {},
                                     "no memory for a framebuffer of " + std::to_string(device.width) + " x " +
                                         std::to_string(device.height) + " pixels"));
  }
  // Nothing can fail from here on: the window takes the new layout whole.
  const bool rescaled = scale != scale_;
  dpi_ = dpi;
  scale_ = scale;
  units_ = laid->units;
  frame_ = std::move(*frame);
  frame_is_face_ = true;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (laid->controls[i].font) {
      controls_[i]->ChangeFont(std::move(laid->controls[i].font), std::move(laid->controls[i].layout_font));
    }
    controls_[i]->SetBounds(laid->controls[i].bounds);
    if (rescaled) controls_[i]->ScaleChanged();
  }
  dirty_ = frame_.Bounds();
  return {};
}

Control& Window::Add(std::unique_ptr<Control> control) {
  controls_.push_back(std::move(control));
  Control& added = *controls_.back();
  Invalidate(added.Bounds());
  return added;
}

Control* Window::Find(int number) const {
  for (const auto& control : controls_) {
    if (control->Number() == number) return control.get();
  }
  return nullptr;
}

int Window::UnusedNumber() const {
  int highest = 0;
  for (const auto& control : controls_) highest = std::max(highest, control->Number());
  if (highest < std::numeric_limits<int>::max()) return highest + 1;
  // The highest number is taken: the smallest positive one that is free. A
  // window holds far fewer controls than there are numbers, so there is one.
  std::vector<int> taken;
  for (const auto& control : controls_) {
    if (control->Number() > 0) taken.push_back(control->Number());
  }
  std::ranges::sort(taken);
  int candidate = 1;
  for (int number : taken) {
    if (number > candidate) break;
    if (number == candidate) ++candidate;
  }
  return candidate;
}

void Window::SetDefaultButton(Button* button) {
  if (default_button_) default_button_->SetDefault(false);
  default_button_ = button;
  if (default_button_) default_button_->SetDefault(true);
}

void Window::SetFocus(Control* control) {
  if (control == focus_) return;
  // Space held down on a control that loses the focus does not click it.
  if (key_press_) ReleaseKeyPress(false);
  if (focus_) Invalidate(focus_->Bounds());
  focus_ = control;
  if (focus_) {
    Invalidate(focus_->Bounds());
    Post(Event::Selected, focus_->Number());
  }
}

void Window::FocusFirst() {
  const std::vector<Control*> stops = TabOrder();
  if (!stops.empty()) {
    focus_ = stops.front();
    Invalidate(focus_->Bounds());
  }
}

std::vector<Control*> Window::TabOrder() const {
  std::vector<Control*> order;
  std::vector<const Control*> standing_in;
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    const Control& control = **it;
    if (!control.IsVisible()) {
      // A control made later and laid exactly over this hidden one stands in
      // for it: the keyboard reaches it where it reached the hidden control.
      auto stand_in = std::find_if(std::next(it), controls_.end(), [&](const auto& later) {
        return later->IsTabStop() && !later->Bounds().IsEmpty() && later->Bounds() == control.Bounds() &&
               std::ranges::find(standing_in, later.get()) == standing_in.end();
      });
      if (stand_in != controls_.end()) {
        standing_in.push_back(stand_in->get());
        order.push_back(stand_in->get());
      }
    } else if (control.IsTabStop() && std::ranges::find(standing_in, &control) == standing_in.end()) {
      order.push_back(it->get());
    }
  }
  return order;
}

void Window::Invalidate(Rect area) { dirty_ = dirty_.United(scale_.Map(area).Intersected(frame_.Bounds())); }

Control* Window::HitTest(Point device) const {
  // The control made last lies on top.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control& control = **it;
    if (control.IsVisible() && control.IsEnabled() && control.TakesMouse() &&
        control.DeviceBounds().Contains(device)) {
      return &control;
    }
  }
  return nullptr;
}

void Window::HandleInput(const InputEvent& input) {
  switch (input.type) {
    case InputEvent::Type::MouseDown:
      // One press at a time: while Space holds a control the mouse presses nothing.
      if (key_press_) break;
      if (Control* target = HitTest(input.position)) {
        capture_ = target;
        if (target->IsTabStop()) SetFocus(target);
        target->OnMouseDown();
      }
      break;
    case InputEvent::Type::MouseMove:
      if (capture_) {
        capture_->OnMouseMove(capture_->DeviceBounds().Contains(input.position));
      } else if (Control* hovered = HitTest(input.position)) {
        hovered->OnMouseMove(true);
      }
      break;
    case InputEvent::Type::MouseUp:
      if (Control* target = std::exchange(capture_, nullptr)) {
        // A control hidden while it held the mouse does not click.
        target->OnMouseUp(target->IsVisible() && target->DeviceBounds().Contains(input.position));
      }
      break;
    case InputEvent::Type::KeyDown:
      HandleKey(input);
      break;
    case InputEvent::Type::KeyUp:
      HandleKeyUp(input);
      break;
    case InputEvent::Type::CloseRequest:
      if (cancel_ == CancelAction::CloseRequest) Post(Event::CloseWindow, 0);
      break;
    case InputEvent::Type::Expose:
      dirty_ = frame_.Bounds();
      break;
    case InputEvent::Type::Destroyed:
      break;  // the runtime's context closes the window (Context::SurfaceDestroyed)
    case InputEvent::Type::ScaleChanged:
      // A window that cannot follow stays at its DPI and scale, and the
      // display, told so, shows it at them (scaled by the compositor):
      // nothing is lost.
      (void)ChangeScale(input.dpi, input.scale);
      break;
    case InputEvent::Type::Activation:
      break;  // which window the desktop made active is the runtime context's to know
  }
}

void Window::Click(Control& control) {
  if (!control.IsVisible() || !control.IsEnabled() || !control.TakesMouse() || capture_) return;
  if (control.IsTabStop()) SetFocus(&control);
  control.OnMouseDown();
  control.OnMouseUp(true);
}

void Window::HandleKey(const InputEvent& input) {
  // Holding a key acts once; only Tab walks on while held.
  if (input.repeat && input.key != Key::Tab) return;
  switch (input.key) {
    case Key::Tab:
      MoveFocus(input.shift ? -1 : 1);
      break;
    case Key::Space:
      // The press shows at once; the click waits for the key to come up.
      if (!key_press_ && !capture_ && focus_ && focus_->IsTabStop()) {
        key_press_ = focus_;
        key_press_->OnMouseDown();
      }
      break;
    case Key::Enter: {
      if (key_press_ || capture_) break;
      Control* target = nullptr;
      if (focus_ && focus_->IsTabStop() && focus_->PressedByEnter()) {
        target = focus_;
      } else if (default_button_ && default_button_->IsVisible() && default_button_->IsEnabled()) {
        target = default_button_;
      }
      if (target) target->Activate();
      break;
    }
    case Key::Escape:
      if (cancel_ == CancelAction::CloseRequest) Post(Event::CloseWindow, 0);
      break;
    default:
      break;
  }
}

void Window::HandleKeyUp(const InputEvent& input) {
  if (input.key == Key::Space && key_press_) ReleaseKeyPress(true);
}

void Window::ReleaseKeyPress(bool click) {
  Control* pressed = std::exchange(key_press_, nullptr);
  // A control hidden or disabled while Space held it does not click.
  pressed->OnMouseUp(click && pressed->IsVisible() && pressed->IsEnabled());
}

void Window::MoveFocus(int step) {
  const std::vector<Control*> stops = TabOrder();
  if (stops.empty()) return;
  auto current = std::ranges::find(stops, focus_);
  auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t index = current == stops.end() ? (step > 0 ? -1 : 0) : current - stops.begin();
  index = ((index + step) % count + count) % count;
  SetFocus(stops[static_cast<std::size_t>(index)]);
}

void Window::ShowVariables() {
  for (const auto& control : controls_) control->ShowVariable();
}

void Window::Paint() {
  if (surface_ == 0 || dirty_.IsEmpty()) return;
  Rect area = std::exchange(dirty_, Rect{});
  Painter window_painter = Painter(frame_).Within(area);
  if (!std::exchange(frame_is_face_, false)) window_painter.FillRect({0, 0, area.width, area.height}, kWindowFace);
  for (const auto& control : controls_) {
    const Rect bounds = control->DeviceBounds();
    if (!control->IsVisible() || bounds.Intersected(area).IsEmpty()) continue;
    Painter painter = window_painter.Within(bounds.Translated(-area.x, -area.y));
    control->Paint(painter, PaintState{.focused = control.get() == focus_});
  }
  if (focus_ && focus_->IsVisible() && !focus_->DeviceBounds().Intersected(area).IsEmpty()) {
    Painter painter = window_painter.Within(focus_->DeviceBounds().Translated(-area.x, -area.y));
    focus_->PaintFocusAbove(painter);
  }
  display_.Present(surface_, frame_, area);
  if (std::exchange(program_icon_pending_, false)) {
    if (std::optional<Bitmap> icon = LoadProgramIcon(pictures_, modules_)) display_.SetSurfaceIcon(surface_, *icon);
  }
}

}  // namespace runtime
