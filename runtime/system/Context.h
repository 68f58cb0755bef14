// The runtime context: the one owner of everything that lives as long as the runtime.
//
// One Context exists while a program runs (or while a test drives one; a
// second one made meanwhile is the current one until it is gone). It
// owns the program's modules, the display, the error report, the handle
// table with its queues and references, the fonts, the pictures, the event queue and the
// one event loop, and the declared windows. The operations that the program
// calls (runtime/Runtime.h) are one-line forwarders onto Context::Current().
//
// How an event travels: the loop (events/EventLoop.h) wakes on the display's
// connection and the context drains the display's input, routing each input
// event to the window of its surface (only the message box's surface while
// one is open); the window hit-tests it to a control, and the control posts
// the runtime's events ("EVENT:Accepted", ...) into the event queue, from
// which Accept delivers them to the program's loop one at a time. Before the
// loop waits, the context brings the windows up to date with their
// variables and paints what is dirty.
#pragma once

#include <cstdint>
#include <map>
#include <source_location>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/accessibility/Accessibility.h"
#include "runtime/data/HandleTable.h"
#include "runtime/data/Queues.h"
#include "runtime/data/References.h"
#include "runtime/display/Display.h"
#include "runtime/error/ErrorReport.h"
#include "runtime/events/EventLoop.h"
#include "runtime/events/EventQueue.h"
#include "runtime/module/ModuleList.h"
#include "runtime/paint/DialogFramePainter.h"
#include "runtime/paint/Fonts.h"
#include "runtime/picture/Pictures.h"
#include "runtime/window/Accessible.h"
#include "runtime/window/Window.h"
#include "runtime/system/WindowHandle.h"

namespace runtime {

// A declared window: what it was declared with, and its window while open.
struct DeclaredWindow {
  WindowHandle handle = 0;
  std::string key;
  std::string label;
  std::vector<void*> variables;  // ended by nullptr
  std::unique_ptr<Window> open;
  EventLoop::SourceId timer = 0;  // while open, when its record asks for a timer
};

inline constexpr int kMessageOk = 1;  // what ShowMessage returns when OK dismissed the box

class Context final : public AccessibleSource {
 public:
  Context(ModuleList modules, std::unique_ptr<Display> display);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The running context. Called while none runs (an operation called
  // before RunProgram, or after it returned), it reports the run-time error
  // NoRuntime, naming the operation that `caller` is in, and the process ends.
  static Context& Current(std::source_location caller = std::source_location::current());

  Display& GetDisplay() const { return *display_; }
  const ModuleList& Modules() const { return modules_; }
  ErrorReport& Errors() { return errors_; }
  Queues& GetQueues() { return queues_; }
  References& GetReferences() { return references_; }
  Fonts& GetFonts() { return fonts_; }
  Pictures& GetPictures() { return pictures_; }
  EventLoop& Loop() { return loop_; }
  EventQueue& Events() { return events_; }
  const QueuedEvent& CurrentEvent() const { return current_; }

  // Reports an error through the one report and gives `fallback` instead of a value.
  template <typename T>
  T Reported(std::expected<T, RuntimeError> result, T fallback = {}) {
    if (result) return *std::move(result);
    errors_.Report(result.error());
    return fallback;
  }
  void Reported(const std::expected<void, RuntimeError>& result) {
    if (!result) errors_.Report(result.error());
  }
  // Runs an operation that the program called. Memory that runs out anywhere
  // inside it (a font, a layout, a message box) is error 536, reported once;
  // the operation then gives a value made from `fallback` (or a default one).
  template <typename Operation, typename... Fallback>
  std::invoke_result_t<Operation&> Guarded(Operation&& operation, Fallback&&... fallback) {
    using Result = std::invoke_result_t<Operation&>;
    try {
      return operation();
    } catch (const std::bad_alloc&) {
      errors_.ReportExhausted();
    }
    if constexpr (!std::is_void_v<Result>) return Result(std::forward<Fallback>(fallback)...);
  }

  // Shows every run-time error in a message box too, when one can be shown;
  // its text has gone to standard error already, so a box that cannot be
  // made is not another error.
  void PresentErrorsInMessageBox();

  // Windows.
  WindowHandle Declare(std::string key, std::string label, std::vector<void*> variables);
  DeclaredWindow* Find(WindowHandle handle);
  std::expected<void, RuntimeError> Open(WindowHandle handle);
  // The most bytes one window's framebuffer may take; beyond it the opening
  // fails with error 536, as when the memory runs out. Tests lower it to
  // stand in for an exhausted machine.
  void SetLargestAllocation(std::size_t bytes) { largest_allocation_ = bytes; }
  void Close(WindowHandle handle);
  void Release(WindowHandle handle);
  // The window opened last that is still open: the one the loop and the
  // control operations work on.
  DeclaredWindow* TopWindow();
  Window* TopOpenWindow();
  // The open window that owns a surface, or nullptr.
  Window* WindowOn(SurfaceId surface);

  // The event loop of the program: the next event, or false once the
  // window has closed.
  bool Accept();
  // Shows a modal message box over the top window and runs the loop until
  // OK is pressed: kMessageOk, or 0 when the display has gone.
  std::expected<int, RuntimeError> ShowMessage(std::string_view text, std::string_view caption);

  // The message box's window while one is open, for tools and tests that
  // read what it shows; nullptr otherwise.
  const Window* ModalWindow() const { return modal_; }

  // Assistive technology. Once enabled, the bridge is started after the
  // first frame has been painted, so that start-up never waits for a bus;
  // it costs nothing when there is no session bus or accessibility is off.
  void EnableAccessibility() { accessibility_wanted_ = true; }
  // The neutral accessible tree and its actions (AccessibleSource).
  AccessibleApplication DescribeAccessible() override;
  bool DoAccessibleAction(SurfaceId surface, int id, int action) override;
  bool FocusAccessible(SurfaceId surface, int id) override;

 private:
  bool Prepare();
  bool RouteNextInput();
  void RouteInput(const InputEvent& input);
  // A surface destroyed from outside: its window is closed as if asked to,
  // and a message box over it, or on it, ends.
  void SurfaceDestroyed(SurfaceId surface);
  void PaintAll();
  void UpdateAccessibility();
  // The window that takes the keyboard: the message box while one is open.
  const Window* ActiveWindow();
  // An open window by its surface that may take input now (not one under a message box).
  Window* InputWindowOn(SurfaceId surface);

  Context* outer_;  // the context that ran before this one, if any
  ModuleList modules_;
  std::unique_ptr<Display> display_;
  ErrorReport errors_;
  HandleTable handles_;
  Queues queues_{handles_};
  References references_{handles_};
  Fonts fonts_;
  Pictures pictures_;  // the picture cache and the PNG module, for every window
  DialogFramePainter frame_painter_{fonts_};  // for a display that draws its windows' title bars
  std::size_t largest_allocation_ = kNoAllocationLimit;
  EventLoop loop_;
  EventQueue events_;
  QueuedEvent current_;
  std::map<WindowHandle, std::unique_ptr<DeclaredWindow>> windows_;
  std::vector<WindowHandle> open_order_;
  WindowHandle next_handle_ = 1;
  Window* modal_ = nullptr;
  // The surface the desktop has made active (0: none of ours), once the
  // display has told; until then the top window counts as active.
  std::optional<SurfaceId> desktop_active_;
  bool modal_gone_ = false;  // the message box or its owner was destroyed from outside
  bool accessibility_wanted_ = false;
  bool accessibility_tried_ = false;
  std::unique_ptr<Accessibility> accessibility_;
};

// Context::Current(caller).Guarded: the form every operation the program
// calls takes, `caller` being the operation itself, so that a call made with
// no runtime running names it.
template <typename Operation, typename... Fallback>
std::invoke_result_t<Operation&> Guarded(std::source_location caller, Operation&& operation, Fallback&&... fallback) {
  return Context::Current(caller).Guarded(std::forward<Operation>(operation), std::forward<Fallback>(fallback)...);
}

}  // namespace runtime
