// A runtime on the headless display, for tests and tools: a window or the whole program driven as a person would.
//
// The fixture owns a HeadlessDisplay and a runtime Context over it (the
// context borrows the display, so that what it showed can still be read after
// the program has ended). Errors are recorded instead of ending the process.
//
// Input is queued on the display: directly (Click, Key, ...), or from steps
// queued with Then, each of which runs when the program next waits for input.
// When nothing more is queued and the program waits again, the display has
// run out: the runtime takes it as gone and closes the window, so a test that
// goes wrong ends instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/display/headless/HeadlessDisplay.h"
#include "runtime/module/Module.h"
#include "runtime/system/Context.h"

namespace testing_support {

class HeadlessRuntime {
 public:
  // One module "test" with `resources`, and more modules after it.
  explicit HeadlessRuntime(std::span<const runtime::Resource> resources, runtime::Size screen = {1920, 1080},
                           int dpi = runtime::kDefaultDpi,
                           std::vector<runtime::ModuleDescription> more_modules = {},
                           runtime::DeviceScale scale = {});
  ~HeadlessRuntime();
  HeadlessRuntime(const HeadlessRuntime&) = delete;
  HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

  runtime::HeadlessDisplay& Display() { return *display_; }
  runtime::Context& Context() { return *context_; }
  const std::vector<runtime::RuntimeError>& Errors() const { return errors_; }
  void ClearErrors() { errors_.clear(); }

  // Steps and whole programs.
  void Then(std::function<void()> step);
  // Runs a window procedure until it returns.
  void Run(void (*procedure)());
  // Every step ran and the program did not have to be stopped for want of input.
  bool Finished() const { return steps_.empty() && !display_->RanOutOfInput(); }

  // One event as a loop body saw it.
  struct Delivered {
    int event = 0;
    int control = 0;
    int accepted = 0;  // AcceptedControl()
    friend bool operator==(const Delivered&, const Delivered&) = default;
  };
  // Runs a program's loop until it ends, as a window procedure does.
  std::vector<Delivered> RunLoop(const std::function<void(const Delivered&)>& body = {});

  // Windows: a declared window's open window (nullptr when it is not open),
  // or, without a handle, the program window (the top one).
  runtime::Window* OpenOf(runtime::WindowHandle handle);
  runtime::Window& Open(runtime::WindowHandle handle);
  runtime::Window& ProgramWindow();
  runtime::Control& Control(runtime::WindowHandle handle, int number);
  runtime::Control& Control(int number);
  // The open message box's text, "" when none is open.
  std::string MessageText();

  runtime::SurfaceId ProgramSurface() const;
  runtime::SurfaceId MessageSurface() const;
  // What the program window shows now.
  const runtime::Bitmap& ProgramFrame() const;

  // Input, queued on the display.
  void Click(runtime::WindowHandle handle, int number);
  void ClickControl(int number);
  void ClickAt(runtime::Point at);
  void Mouse(runtime::WindowHandle handle, runtime::InputEvent::Type type, runtime::Point at);
  void MoveMouse(runtime::Point to);
  void Key(runtime::WindowHandle handle, runtime::Key key, bool shift = false);
  void PressKey(runtime::Key key, bool shift = false);
  void PressKeyOnMessage(runtime::Key key);
  void SendCloseRequest(runtime::SurfaceId surface);
  void ClickMessageOk();

 private:
  std::unique_ptr<runtime::HeadlessDisplay> display_;
  std::vector<runtime::ModuleDescription> modules_;
  std::deque<std::function<void()>> steps_;
  std::vector<runtime::RuntimeError> errors_;
  std::unique_ptr<runtime::Context> context_;
  std::unique_ptr<runtime::ScopedErrorHook> hook_;
};

}  // namespace testing_support
