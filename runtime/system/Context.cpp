// The runtime context: its windows, routing input, and the program's loop.
#include "runtime/system/Context.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "runtime/events/EventNumber.h"
#include "runtime/window/MessageBox.h"
#include "runtime/window/WindowAccessibility.h"
#include "runtime/window/WindowBuilder.h"
#include "runtime/window/WindowRecordFinder.h"

namespace runtime {
namespace {

// The one pointer to the running context. A context made while another runs
// (a test's second program) stands in for it until it is gone.
Context* running = nullptr;

// A record's timer field counts hundredths of a second.
constexpr std::chrono::milliseconds kTimerTick{10};

}  // namespace

Context::Context(ModuleList modules, std::unique_ptr<Display> display)
    : outer_(running), modules_(std::move(modules)), display_(std::move(display)) {
  assert(display_ && "a runtime needs a display");
  running = this;
  loop_.SetPrepare([this] { return Prepare(); });
  loop_.SetWakeDeadline([this] { return display_->NextWake(); });
  // Input, painting, timers and the accessibility bus run inside the loop:
  // memory running out there ends that one piece of work, reported once.
  loop_.SetExhaustedHandler([this] { errors_.ReportExhausted(); });
  if (const int fd = display_->ConnectionFd(); fd >= 0) loop_.AddFd(fd, [this] { RouteNextInput(); });
  display_->SetFramePainter(&frame_painter_);
}

Context::~Context() {
  // The bridge goes first: it reads the windows. Windows go before the
  // display that shows them; queues and references with the handle table.
  accessibility_.reset();
  windows_.clear();
  display_->SetFramePainter(nullptr);
  running = outer_;
}

Context& Context::Current(std::source_location caller) {
  if (running == nullptr) [[unlikely]] {
    // No context, so no hook and no message box: the report's default, to
    // standard error and the end of the process, as for any other error.
    ErrorReport report;
    report.Report(ErrorNumber::NoRuntime, {},
                  std::string(caller.function_name()) +
                      " was called with no runtime running; call the runtime from the main routine that "
                      "runtime::RunProgram runs");
    std::abort();  // not reached: a report without a hook ends the process
  }
  return *running;
}

void Context::PresentErrorsInMessageBox() {
  errors_.SetPresenter([this](std::string_view text) { (void)ShowMessage(text, {}); });
}

// [Windows]

WindowHandle Context::Declare(std::string key, std::string label, std::vector<void*> variables) {
  if (variables.empty() || variables.back() != nullptr) variables.push_back(nullptr);
  WindowHandle handle = next_handle_++;
  auto window = std::make_unique<DeclaredWindow>();
  *window = DeclaredWindow{handle, std::move(key), std::move(label), std::move(variables), nullptr, 0};
  windows_.emplace(handle, std::move(window));
  return handle;
}

DeclaredWindow* Context::Find(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::expected<void, RuntimeError> Context::Open(WindowHandle handle) {
  DeclaredWindow* declared = Find(handle);
  if (!declared) return {};
  if (declared->open) return std::unexpected(MakeError(ErrorNumber::WindowAlreadyOpen));
  // The record is read afresh at every opening and dropped once it is built.
  auto record = FindWindowRecord(modules_, declared->key, declared->label);
  if (!record) return std::unexpected(record.error());
  BuildContext build{*display_, fonts_, pictures_, modules_,
                     [this, handle](int event, int control) { events_.Post({event, control, handle}); },
                     declared->variables, largest_allocation_};
  auto window = BuildWindow(*record, build);
  if (!window) return std::unexpected(window.error());
  declared->open = std::move(*window);
  open_order_.push_back(handle);
  events_.Post({Event::OpenWindow, 0, handle});
  if (record->timer > 0) {
    // One timer event waits at most: a slow loop body is not flooded.
    declared->timer = loop_.AddTimer(kTimerTick * record->timer, [this, handle] {
      if (!events_.Holds(Event::Timer, handle)) events_.Post({Event::Timer, 0, handle});
    });
  }
  // Nothing is presented yet: the loop paints the window when it is about to
  // wait, after the program has finished setting it up.
  return {};
}

void Context::Close(WindowHandle handle) {
  DeclaredWindow* declared = Find(handle);
  if (!declared || !declared->open) return;
  if (declared->timer != 0) loop_.Remove(std::exchange(declared->timer, 0));
  declared->open.reset();
  std::erase(open_order_, handle);
  events_.DropFor(handle);
  if (current_.window == handle) current_ = {};
}

void Context::Release(WindowHandle handle) {
  Close(handle);
  windows_.erase(handle);
}

DeclaredWindow* Context::TopWindow() { return open_order_.empty() ? nullptr : Find(open_order_.back()); }

Window* Context::TopOpenWindow() {
  DeclaredWindow* top = TopWindow();
  return top ? top->open.get() : nullptr;
}

Window* Context::WindowOn(SurfaceId surface) {
  for (WindowHandle handle : open_order_) {
    DeclaredWindow* declared = Find(handle);
    if (declared && declared->open && declared->open->Surface() == surface) return declared->open.get();
  }
  return nullptr;
}

// [Input and painting]

bool Context::RouteNextInput() {
  // One input a turn: the loop looks at its condition after each, so that a
  // click's events are delivered before the next click is handled.
  std::optional<InputEvent> input = display_->NextInput();
  if (input) RouteInput(*input);
  if (display_->Lost()) loop_.Stop();
  return input.has_value();
}

void Context::RouteInput(const InputEvent& input) {
  if (input.type == InputEvent::Type::Destroyed) {
    SurfaceDestroyed(input.surface);
    return;
  }
  if (input.type == InputEvent::Type::Activation) {
    // The desktop's word on which window is active replaces the runtime's own
    // idea for good; a window that lost it leaves none active.
    if (input.active) {
      desktop_active_ = input.surface;
    } else if (!desktop_active_ || *desktop_active_ == input.surface) {
      desktop_active_ = 0;
    }
    return;
  }
  // A key a screen reader takes (one of its own commands) is not the program's.
  const bool key = input.type == InputEvent::Type::KeyDown || input.type == InputEvent::Type::KeyUp;
  if (key && accessibility_ && accessibility_->KeyConsumed(input)) return;
  if (modal_) {
    // While a message box is open only it takes input; the program's windows
    // still repaint what was lost and follow their surfaces' scale.
    if (input.surface == modal_->Surface()) {
      modal_->HandleInput(input);
    } else if (input.type == InputEvent::Type::Expose || input.type == InputEvent::Type::ScaleChanged) {
      if (Window* window = WindowOn(input.surface)) window->HandleInput(input);
    }
    return;
  }
  if (Window* window = WindowOn(input.surface)) window->HandleInput(input);
}

void Context::SurfaceDestroyed(SurfaceId surface) {
  if (modal_ && modal_->Surface() == surface) modal_gone_ = true;
  for (WindowHandle handle : open_order_) {
    DeclaredWindow* declared = Find(handle);
    if (!declared || !declared->open || declared->open->Surface() != surface) continue;
    // Nothing the window still had to deliver can be answered now; its close
    // comes next, after a message box over it has ended.
    const std::string_view name = modules_.Modules().empty() ? "" : modules_.Modules().front().name;
    std::fprintf(stderr, "%.*s: another program destroyed the window; it is closed\n", static_cast<int>(name.size()),
                 name.data());
    events_.DropFor(handle);
    events_.Post({Event::CloseWindow, 0, handle}, Placement::Ahead);
    if (modal_) modal_gone_ = true;
    return;
  }
}

void Context::PaintAll() {
  for (WindowHandle handle : open_order_) {
    if (DeclaredWindow* declared = Find(handle); declared && declared->open) {
      declared->open->ShowVariables();
      declared->open->Paint();
    }
  }
  if (modal_) modal_->Paint();
}

bool Context::Prepare() {
  // Input may already wait (Xlib reads it along with replies), or be left
  // from the turn before.
  if (RouteNextInput()) return true;
  PaintAll();
  // The glyphs the frames just drawn needed FreeType for go to the font
  // cache now, not only at the end, which a killed program never reaches.
  fonts_.WriteBack();
  // So do the pictures they showed that were not in the picture cache.
  pictures_.WriteBack();
  UpdateAccessibility();
  // Presenting talks to the display, which may read input that arrived
  // meanwhile: it would never wake the poll, so it is taken now.
  if (RouteNextInput()) return true;
  return display_->Idle();
}

// [The program's loop and the message box]

bool Context::Accept() {
  DeclaredWindow* top = TopWindow();
  if (!top) {
    current_ = {};
    return false;
  }
  if (current_.event == Event::CloseWindow && current_.window == top->handle) {
    // The loop body did not refuse the close request: the window goes.
    Close(top->handle);
    return false;
  }
  current_ = {};
  top->open->ShowVariables();
  std::optional<QueuedEvent> next;
  if (!loop_.RunUntil([&] { return (next = events_.Take()).has_value(); })) {
    // The display has gone: nothing more can happen in the window, so it is
    // asked to close, as the platform would.
    next = QueuedEvent{Event::CloseWindow, 0, top->handle};
  }
  current_ = *next;
  return true;
}

std::expected<int, RuntimeError> Context::ShowMessage(std::string_view text, std::string_view caption) {
  Window* owner = TopOpenWindow();
  MessageBox box(*display_, fonts_, pictures_, modules_);
  if (auto opened = box.Open(text, caption, owner ? owner->Surface() : 0); !opened) {
    return std::unexpected(opened.error());
  }
  // The keyboard goes back to the control that had it when the box closes.
  // The program's code waits here, so the owner and its controls stay.
  Control* focused = owner ? owner->Focus() : nullptr;
  if (owner) owner->CancelKeyPress();
  Window* outer = std::exchange(modal_, &box.GetWindow());
  const bool dismissed = loop_.RunUntil([&] { return box.Dismissed() || modal_gone_; }) && box.Dismissed();
  modal_gone_ = false;
  modal_ = outer;
  if (focused && focused->IsTabStop()) owner->SetFocus(focused);
  return dismissed ? kMessageOk : 0;
}

}  // namespace runtime

// [Accessibility]

namespace runtime {

void Context::UpdateAccessibility() {
  if (accessibility_) {
    accessibility_->TreeMayHaveChanged();
    // A bus that went away drops the bridge; the program goes on without it.
    if (accessibility_->Gone()) accessibility_.reset();
    return;
  }
  if (!accessibility_wanted_ || accessibility_tried_ || !TopOpenWindow()) return;
  // The first frame is on its way: only now is the bus looked for, without waiting.
  accessibility_tried_ = true;
  accessibility_ = std::make_unique<Accessibility>(loop_, static_cast<AccessibleSource&>(*this));
  if (!accessibility_->Start()) accessibility_.reset();
}

const Window* Context::ActiveWindow() {
  if (modal_) return modal_;
  return TopOpenWindow();
}

Window* Context::InputWindowOn(SurfaceId surface) {
  if (modal_) return modal_->Surface() == surface ? modal_ : nullptr;
  return WindowOn(surface);
}

AccessibleApplication Context::DescribeAccessible() {
  AccessibleApplication application;
  // The first module is the program's executable: its name is the application's.
  if (!modules_.Modules().empty()) application.name = modules_.Modules().front().name;
  const Window* active = ActiveWindow();
  auto describe = [&](const Window& window) {
    const bool is_active = desktop_active_ ? window.Surface() == *desktop_active_ : &window == active;
    application.windows.push_back(DescribeWindow(window, display_->SurfaceOrigin(window.Surface()), is_active));
  };
  for (WindowHandle handle : open_order_) {
    if (DeclaredWindow* declared = Find(handle); declared && declared->open) describe(*declared->open);
  }
  if (modal_) describe(*modal_);
  return application;
}

bool Context::DoAccessibleAction(SurfaceId surface, int id, int action) {
  Window* window = InputWindowOn(surface);
  if (action != 0 || !window || !AccessibleTarget(*window, id)) return false;
  // The click happens on the loop's next turn, after the caller has its
  // answer: it may open a message box whose loop runs until OK.
  auto timer = std::make_shared<EventLoop::SourceId>(0);
  *timer = loop_.AddTimer(std::chrono::milliseconds{0}, [this, timer, surface, id] {
    loop_.Remove(*timer);
    // The window may have gone, or a box opened over it, meanwhile.
    if (Window* target_window = InputWindowOn(surface)) {
      if (Control* target = AccessibleTarget(*target_window, id)) target_window->Click(*target);
    }
  });
  return true;
}

bool Context::FocusAccessible(SurfaceId surface, int id) {
  Window* window = InputWindowOn(surface);
  Control* control = window ? window->Find(id) : nullptr;
  if (!control || !control->IsTabStop()) return false;
  window->SetFocus(control);
  return true;
}

}  // namespace runtime
