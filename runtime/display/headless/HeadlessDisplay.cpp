// The headless display: a screen in memory, for tests and tools.
#include "runtime/display/headless/HeadlessDisplay.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace runtime {

// The asserts vanish under NDEBUG, so a release build takes a zero size or DPI as given.
HeadlessDisplay::HeadlessDisplay(Size screen, int dpi, DeviceScale scale) : screen_(screen), dpi_(dpi), scale_(scale) {
  assert(screen.width > 0 && screen.height > 0 && "a headless screen needs a size");
  assert(dpi > 0 && "a headless screen needs a positive DPI");
}

SurfaceId HeadlessDisplay::CreateSurface(const SurfaceOptions& options) {
  // exchange clears the flag, so FailNextCreate fails exactly one call. It is consumed before the
  // size check, even for a call that would have failed anyway.
  if (std::exchange(fail_next_create_, false)) return 0;
  if (options.client.width <= 0 || options.client.height <= 0) return 0;
  SurfaceRecord record;
  record.options = options;
  record.dpi = dpi_;
  record.scale = scale_;
  // Until something is presented the surface shows nothing: transparent black.
  if (keep_frames_) record.frame = Bitmap(options.client.width, options.client.height);
  surfaces_.push_back(std::move(record));
  // Ids are index plus one and records are never removed, so no id is reused and destroyed
  // surfaces stay visible through Surface.
  return static_cast<SurfaceId>(surfaces_.size());
}

HeadlessDisplay::SurfaceRecord* HeadlessDisplay::Find(SurfaceId id) {
  // Destroyed surfaces are still found here; each caller checks `destroyed` itself.
  if (id == 0 || id > surfaces_.size()) return nullptr;
  return &surfaces_[id - 1];
}

const HeadlessDisplay::SurfaceRecord* HeadlessDisplay::Surface(SurfaceId id) const {
  return const_cast<HeadlessDisplay*>(this)->Find(id);
}

Point HeadlessDisplay::SurfaceOrigin(SurfaceId surface) const {
  // Without a window manager a surface lies where it asked to be.
  const SurfaceRecord* record = Surface(surface);
  return record && record->options.position ? *record->options.position : Point{};
}

void HeadlessDisplay::DestroySurface(SurfaceId surface) {
  SurfaceRecord* record = Find(surface);
  assert(record && "destroying a surface this display never made");
  // Only marks the record: its frame, presents and icon stay for tests to inspect.
  if (record) record->destroyed = true;
}

void HeadlessDisplay::Present(SurfaceId surface, const Bitmap& frame, Rect area) {
  SurfaceRecord* record = Find(surface);
  assert(record && !record->destroyed && "presenting on a surface that is not there");
  if (!record || record->destroyed) return;
  const Size client = record->options.client;
  assert(frame.GetSize() == client && "a frame must be the surface's client size");
  // The area is clipped to both the client and the frame. For example, {-10, -10, 50, 50} on a
  // 100×80 client becomes {0, 0, 40, 40}.
  const Rect clipped = area.Intersected({0, 0, client.width, client.height}).Intersected(frame.Bounds());
  ++present_count_;
  // Counted and recorded before the early return, so empty areas and presents with discarded
  // frames still appear in PresentCount and `presented`.
  record->presented.push_back(clipped);
  if (clipped.IsEmpty() || record->frame.GetSize() != client) return;
  // A row at a time: tests and fuzzers present thousands of frames.
  const auto left = static_cast<std::size_t>(clipped.Left());
  const auto width = static_cast<std::size_t>(clipped.Right() - clipped.Left());
  // Only the rows and columns inside the clipped area are copied; the rest of the stored frame
  // keeps what earlier presents left.
  for (int y = clipped.Top(); y < clipped.Bottom(); ++y) {
    std::ranges::copy(frame.Row(y).subspan(left, width), record->frame.Row(y).subspan(left, width).begin());
  }
}

void HeadlessDisplay::SetSurfaceScale(SurfaceId surface, int dpi, DeviceScale scale, Size client) {
  SurfaceRecord* record = Find(surface);
  assert(record && !record->destroyed && "a DPI for a surface that is not there");
  assert(client.width > 0 && client.height > 0 && "a surface keeps a client area");
  if (!record || record->destroyed) return;
  record->dpi = dpi;
  record->scale = scale;
  // DPI and scale change even when the size stays the same. Only a new size replaces the frame
  // with a blank one, which then shows nothing until the next present.
  if (client == record->options.client) return;
  record->options.client = client;
  if (keep_frames_) record->frame = Bitmap(client.width, client.height);
}

void HeadlessDisplay::SetSurfaceIcon(SurfaceId surface, const Bitmap& icon) {
  SurfaceRecord* record = Find(surface);
  assert(record && !record->destroyed && "an icon for a surface that is not there");
  if (!record || record->destroyed) return;
  record->icon = icon;
  // The icon is stamped with the number of recorded presents, empty ones included, so a test can
  // check the icon came after the first frame.
  record->presents_before_icon = static_cast<int>(record->presented.size());
}

bool HeadlessDisplay::Idle() {
  // Running out is final: once set, neither Idle nor NextInput delivers again, even if QueueInput
  // adds events later.
  if (ran_out_) return false;
  if (input_.empty() && idle_handler_) idle_handler_();
  if (input_.empty()) ran_out_ = true;
  return !input_.empty();
}

std::optional<InputEvent> HeadlessDisplay::NextInput() {
  // Events queued after the display ran out are never returned.
  if (ran_out_ || input_.empty()) return std::nullopt;
  InputEvent event = std::move(input_.front());
  input_.pop_front();
  return event;
}

void HeadlessDisplay::QueueInput(InputEvent event) { input_.push_back(std::move(event)); }

void HeadlessDisplay::Click(SurfaceId surface, Point at) {
  // Queues three events at the same point, in this order: move, press, release.
  for (auto type : {InputEvent::Type::MouseMove, InputEvent::Type::MouseDown, InputEvent::Type::MouseUp}) {
    InputEvent event;
    event.type = type;
    event.surface = surface;
    event.position = at;
    QueueInput(std::move(event));
  }
}

void HeadlessDisplay::PressKey(SurfaceId surface, Key key, bool shift, std::string text) {
  InputEvent event;
  event.type = InputEvent::Type::KeyDown;
  event.surface = surface;
  event.key = key;
  event.shift = shift;
  event.text = std::move(text);
  // A copy goes in as the KeyDown. The same event is then reused as the KeyUp, keeping key and
  // shift but no text.
  QueueInput(event);
  event.type = InputEvent::Type::KeyUp;
  event.text.clear();
  QueueInput(std::move(event));
}

void HeadlessDisplay::KeyDown(SurfaceId surface, Key key, bool repeat) {
  InputEvent event;
  event.type = InputEvent::Type::KeyDown;
  event.surface = surface;
  event.key = key;
  event.repeat = repeat;
  QueueInput(std::move(event));
}

void HeadlessDisplay::KeyUp(SurfaceId surface, Key key) {
  InputEvent event;
  event.type = InputEvent::Type::KeyUp;
  event.surface = surface;
  event.key = key;
  QueueInput(std::move(event));
}

void HeadlessDisplay::ChangeDpi(SurfaceId surface, int dpi) {
  const SurfaceRecord* record = Surface(surface);
  // An unknown surface falls back to the screen's scale, and the event is still queued for that
  // id.
  QueueScaleChange(surface, dpi, record ? record->scale : scale_);
}

void HeadlessDisplay::ChangeScale(SurfaceId surface, DeviceScale scale) {
  const SurfaceRecord* record = Surface(surface);
  QueueScaleChange(surface, record ? record->dpi : dpi_, scale);
}

void HeadlessDisplay::QueueScaleChange(SurfaceId surface, int dpi, DeviceScale scale) {
  InputEvent event;
  event.type = InputEvent::Type::ScaleChanged;
  event.surface = surface;
  event.dpi = dpi;
  event.scale = scale;
  QueueInput(std::move(event));
}

Rect HeadlessDisplay::WorkArea(std::optional<Point> near) const {
  const Rect screen{0, 0, screen_.width, screen_.height};
  // Without a primary monitor the headless "pointer" rests at the screen's top left corner.
  return ChooseWorkArea(monitors_, near, Point{0, 0}, screen);
}

std::optional<Rect> HeadlessDisplay::SurfaceArea(SurfaceId surface) const {
  const SurfaceRecord* record = Surface(surface);
  if (!record || record->destroyed) return std::nullopt;
  // Uses the same top-left default as SurfaceOrigin, and the client size as last set by
  // SetSurfaceScale.
  const Point at = record->options.position.value_or(Point{0, 0});
  return Rect{at.x, at.y, record->options.client.width, record->options.client.height};
}

void HeadlessDisplay::SetMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }

void HeadlessDisplay::MoveSurface(SurfaceId surface, Point to) {
  SurfaceRecord* record = Find(surface);
  assert(record && !record->destroyed && "moving a surface that is not there");
  // The new position is what SurfaceOrigin and SurfaceArea report afterwards.
  if (record && !record->destroyed) record->options.position = to;
}

void HeadlessDisplay::SetIdleHandler(std::function<void()> handler) { idle_handler_ = std::move(handler); }

std::vector<SurfaceId> HeadlessDisplay::LiveSurfaces() const {
  std::vector<SurfaceId> live;
  for (std::size_t i = 0; i < surfaces_.size(); ++i) {
    // Index i maps back to id i + 1, the numbering CreateSurface handed out.
    if (!surfaces_[i].destroyed) live.push_back(static_cast<SurfaceId>(i + 1));
  }
  return live;
}

}  // namespace runtime
