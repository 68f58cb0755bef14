// A runtime on the headless display, driven step by step.
#include "tests/support/HeadlessRuntime.h"

#include <stdexcept>

#include "runtime/system/EventOperations.h"

namespace testing_support {
namespace {

// Lends the fixture's display to a runtime that would otherwise own it.
class BorrowedDisplay final : public runtime::Display {
 public:
  // Forwards every Display call to a HeadlessDisplay it only refers to, so destroying the context
  // that owns this wrapper leaves the display and its frames in place.
  explicit BorrowedDisplay(runtime::HeadlessDisplay& display) : display_(display) {}
  runtime::SurfaceId CreateSurface(const runtime::SurfaceOptions& o) override { return display_.CreateSurface(o); }
  void DestroySurface(runtime::SurfaceId s) override { display_.DestroySurface(s); }
  void Present(runtime::SurfaceId s, const runtime::Bitmap& f, runtime::Rect a) override { display_.Present(s, f, a); }
  void SetSurfaceScale(runtime::SurfaceId s, int dpi, runtime::DeviceScale scale, runtime::Size client) override {
    display_.SetSurfaceScale(s, dpi, scale, client);
  }
  void SetSurfaceIcon(runtime::SurfaceId s, const runtime::Bitmap& icon) override { display_.SetSurfaceIcon(s, icon); }
  int ConnectionFd() const override { return display_.ConnectionFd(); }
  std::optional<runtime::InputEvent> NextInput() override { return display_.NextInput(); }
  bool Idle() override { return display_.Idle(); }
  std::optional<std::string> Lost() const override { return display_.Lost(); }
  runtime::Point SurfaceOrigin(runtime::SurfaceId s) const override { return display_.SurfaceOrigin(s); }
  runtime::Size ScreenSize() const override { return display_.ScreenSize(); }
  int Dpi() const override { return display_.Dpi(); }
  runtime::DeviceScale Scale() const override { return display_.Scale(); }
  runtime::Rect WorkArea(std::optional<runtime::Point> near) const override { return display_.WorkArea(near); }
  std::optional<runtime::Rect> SurfaceArea(runtime::SurfaceId s) const override { return display_.SurfaceArea(s); }

 private:
  runtime::HeadlessDisplay& display_;
};

// Returns the first live surface of `kind` in the order LiveSurfaces gives, or 0 when none is
// live.
runtime::SurfaceId LiveSurfaceOfKind(const runtime::HeadlessDisplay& display, runtime::SurfaceKind kind) {
  for (runtime::SurfaceId id : display.LiveSurfaces()) {
    if (display.Surface(id)->options.kind == kind) return id;
  }
  return 0;
}

// First control of `kind` in the window's control order, or nullptr; the message box's text comes
// from its first String control and its OK from its first Button.
const runtime::Control* FirstOfKind(const runtime::Window& window, int kind) {
  for (const auto& control : window.Controls()) {
    if (control->Kind() == kind) return control.get();
  }
  return nullptr;
}

}  // namespace

// The display is built first because the idle handler and the BorrowedDisplay both refer to it;
// modules are "test" first, then more_modules in their order.
HeadlessRuntime::HeadlessRuntime(std::span<const runtime::Resource> resources, runtime::Size screen, int dpi,
                                 std::vector<runtime::ModuleDescription> more_modules, runtime::DeviceScale scale)
    : display_(std::make_unique<runtime::HeadlessDisplay>(screen, dpi, scale)) {
  display_->SetIdleHandler([this] {
    if (steps_.empty()) return;
    // The step is moved out and popped before it runs, so a step may queue further steps with
    // Then, and each runs once, in the order queued.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  });
  runtime::ModuleList modules;
  modules.Add({"test", resources});
  for (const runtime::ModuleDescription& module : more_modules) modules.Add(module);
  context_ = std::make_unique<runtime::Context>(std::move(modules), std::make_unique<BorrowedDisplay>(*display_));
  // The hook needs the context's error list, so it is installed only once the context is built;
  // from then on each reported error is appended to errors_.
  hook_ = std::make_unique<runtime::ScopedErrorHook>(context_->Errors(),
                                                     [this](const runtime::RuntimeError& e) { errors_.push_back(e); });
}

// The hook goes first, so errors raised while the context shuts down are not recorded; the context
// goes while display_, which its BorrowedDisplay refers to, still lives.
HeadlessRuntime::~HeadlessRuntime() {
  hook_.reset();
  context_.reset();
}

void HeadlessRuntime::Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

// Calls the procedure directly; whatever input it waits for must already be queued on the display
// or come from steps given to Then.
void HeadlessRuntime::Run(void (*procedure)()) { procedure(); }

// Each time Accept returns true, the current event, its control and the accepted control are
// recorded and passed to `body` if one is set; the loop ends when Accept returns false.
std::vector<HeadlessRuntime::Delivered> HeadlessRuntime::RunLoop(const std::function<void(const Delivered&)>& body) {
  std::vector<Delivered> delivered;
  while (runtime::Accept()) {
    Delivered d{runtime::CurrentEvent(), runtime::EventControl(), runtime::AcceptedControl()};
    delivered.push_back(d);
    if (body) body(d);
  }
  return delivered;
}

runtime::Window* HeadlessRuntime::OpenOf(runtime::WindowHandle handle) {
  runtime::DeclaredWindow* declared = context_->Find(handle);
  // nullptr both for an undeclared handle and for a declared window that is not open.
  return declared ? declared->open.get() : nullptr;
}

runtime::Window& HeadlessRuntime::Open(runtime::WindowHandle handle) {
  runtime::Window* window = OpenOf(handle);
  // Unlike OpenOf, a missing window throws, so a test fails at the step that expected it.
  if (!window) throw std::logic_error("the window is not open");
  return *window;
}

runtime::Window& HeadlessRuntime::ProgramWindow() {
  runtime::Window* window = context_->TopOpenWindow();
  if (!window) throw std::logic_error("no program window is open");
  return *window;
}

// The number goes into the exception's message when no control in the open window matches it.
runtime::Control& HeadlessRuntime::Control(runtime::WindowHandle handle, int number) {
  runtime::Control* control = Open(handle).Find(number);
  if (!control) throw std::logic_error("no control " + std::to_string(number));
  return *control;
}

runtime::Control& HeadlessRuntime::Control(int number) {
  runtime::Control* control = ProgramWindow().Find(number);
  if (!control) throw std::logic_error("no control " + std::to_string(number));
  return *control;
}

// Also empty when the modal window has no String control.
std::string HeadlessRuntime::MessageText() {
  const runtime::Window* box = context_->ModalWindow();
  const runtime::Control* text = box ? FirstOfKind(*box, runtime::ControlKind::String) : nullptr;
  return text ? text->Text() : std::string();
}

runtime::SurfaceId HeadlessRuntime::ProgramSurface() const {
  return LiveSurfaceOfKind(*display_, runtime::SurfaceKind::Dialog);
}

runtime::SurfaceId HeadlessRuntime::MessageSurface() const {
  return LiveSurfaceOfKind(*display_, runtime::SurfaceKind::MessageBox);
}

const runtime::Bitmap& HeadlessRuntime::ProgramFrame() const {
  return display_->Surface(ProgramSurface())->frame;
}

// Clicks the centre of the control's device bounds on its own window's surface.
void HeadlessRuntime::Click(runtime::WindowHandle handle, int number) {
  display_->Click(Open(handle).Surface(), Control(handle, number).DeviceBounds().Centre());
}

// The control is looked up in the top open window, but the click goes to the first live Dialog
// surface.
void HeadlessRuntime::ClickControl(int number) { display_->Click(ProgramSurface(), Control(number).DeviceBounds().Centre()); }

void HeadlessRuntime::ClickAt(runtime::Point at) { display_->Click(ProgramSurface(), at); }

// Queues one raw event of any type; `at` is used as given, in the same device coordinates Click
// takes from DeviceBounds.
void HeadlessRuntime::Mouse(runtime::WindowHandle handle, runtime::InputEvent::Type type, runtime::Point at) {
  runtime::InputEvent input;
  input.type = type;
  input.surface = Open(handle).Surface();
  input.position = at;
  display_->QueueInput(input);
}

void HeadlessRuntime::MoveMouse(runtime::Point to) {
  runtime::InputEvent move;
  move.type = runtime::InputEvent::Type::MouseMove;
  move.surface = ProgramSurface();
  move.position = to;
  display_->QueueInput(move);
}

void HeadlessRuntime::Key(runtime::WindowHandle handle, runtime::Key key, bool shift) {
  display_->PressKey(Open(handle).Surface(), key, shift);
}

void HeadlessRuntime::PressKey(runtime::Key key, bool shift) { display_->PressKey(ProgramSurface(), key, shift); }

void HeadlessRuntime::PressKeyOnMessage(runtime::Key key) { display_->PressKey(MessageSurface(), key); }

void HeadlessRuntime::SendCloseRequest(runtime::SurfaceId surface) {
  runtime::InputEvent close;
  close.type = runtime::InputEvent::Type::CloseRequest;
  close.surface = surface;
  display_->QueueInput(close);
}

// Throws when no message box is open; a box without a Button control gets no click and no error.
void HeadlessRuntime::ClickMessageOk() {
  const runtime::Window* box = context_->ModalWindow();
  if (!box) throw std::logic_error("no message box is open");
  if (const runtime::Control* ok = FirstOfKind(*box, runtime::ControlKind::Button)) {
    display_->Click(MessageSurface(), ok->DeviceBounds().Centre());
  }
}

}  // namespace testing_support
