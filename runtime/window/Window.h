// An open window: its surface, framebuffer, controls, focus and mouse capture.
//
// The window engine's hub. The display's input arrives in HandleInput, which
// hit-tests it to a control (the control that takes a press keeps the mouse
// until the release) or applies the dialog keys: Tab and Shift+Tab move the
// focus through the tab stops (TabOrder); Space presses the focused control
// while it is down and clicks it when it comes up; Enter presses the focused
// control if Enter works it (a push button, a region), else the default
// button; Escape is a cancel. Enter and Escape act once per press: the
// display marks auto-repeated key downs, and only Tab repeats. Controls turn
// input into the runtime's events through the window's EventSink. Setters
// only mark rectangles dirty; Paint repaints the dirty part once per turn of
// the loop and presents just that part.
//
// A window is laid out in logical pixels at a font DPI (control rectangles,
// the units) and drawn at a device scale: its framebuffer is its logical
// size times the scale, each control's rectangle mapped edge by edge
// (DeviceScale::Map), and every control paints in device pixels with fonts
// and marks at the font DPI times the scale. Input arrives in device pixels
// and is hit-tested against the same mapped rectangles, so that what the
// mouse hits is what is drawn. When the display says that its surface should
// be drawn at another DPI or scale (ScaleChanged, which HandleInput takes),
// ChangeScale asks the window's WindowLayout for the layout at them and takes
// it over in place: the same controls with their state (focus, the mouse
// capture, a press, checked boxes), new fonts, rectangles and pictures, and a
// new framebuffer (still the window's one), all of it repainted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Display.h"
#include "runtime/error/ErrorReport.h"
#include "runtime/module/ModuleList.h"
#include "runtime/paint/Bitmap.h"
#include "runtime/picture/Pictures.h"
#include "runtime/window/Control.h"
#include "runtime/window/ControlHost.h"
#include "runtime/window/Units.h"
#include "runtime/window/WindowLayout.h"

namespace runtime {

class Button;

// Where a window's events go: the thread's event queue for a program window,
// the modal loop for a message box.
using EventSink = std::function<void(int event, int control)>;

// What Escape and the platform's close message do.
enum class CancelAction { CloseRequest, Ignore };

class Window final : public ControlHost {
 public:
  Window(Display& display, const ModuleList& modules, Pictures& pictures, EventSink sink, CancelAction cancel);
  ~Window() override;

  // Makes the framebuffer and the surface (`options` in device pixels, the
  // window's logical size times its scale); error 536 when the memory for the
  // framebuffer (more than `largest_allocation` bytes, or more than there is)
  // or the surface cannot be had.
  std::expected<void, RuntimeError> Create(const SurfaceOptions& options,
                                           std::size_t largest_allocation = kNoAllocationLimit);
  SurfaceId Surface() const { return surface_; }
  const std::string& Title() const { return title_; }
  SurfaceKind Kind() const { return kind_; }
  Size ClientSize() const { return frame_.GetSize(); }

  const Units& GetUnits() const { return units_; }
  void SetUnits(Units units) { units_ = units; }
  // How the window was laid out; without one it cannot change its DPI.
  void SetLayout(std::unique_ptr<WindowLayout> layout) { layout_ = std::move(layout); }
  // Lays the window out again at the font DPI `dpi` and draws it at
  // `scale`, as its surface's new settings ask, and tells the display the
  // ones it is now at. When that cannot be done (no layout, a font or
  // framebuffer that cannot be had, a client area larger than a window may
  // be) the window stays as it was, at its old DPI and scale, and the error
  // says why.
  std::expected<void, RuntimeError> ChangeScale(int dpi, DeviceScale scale);
  std::expected<void, RuntimeError> ChangeDpi(int dpi) { return ChangeScale(dpi, scale_); }

  Control& Add(std::unique_ptr<Control> control);
  Control* Find(int number) const;
  // A number that no control of this window has.
  int UnusedNumber() const;
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  void SetDefaultButton(Button* button);
  Control* Focus() const { return focus_; }
  void SetFocus(Control* control);
  // Puts the focus on the first tab stop, as a dialog does when it opens.
  void FocusFirst();
  // The tab stops in the order Tab visits them: the order of the control
  // list, except that a tab stop laid exactly over a hidden control stands in
  // for it and takes its place (the slider switch's region, made last, takes
  // the place of the check box it hides).
  std::vector<Control*> TabOrder() const;

  void HandleInput(const InputEvent& input);
  // Presses and releases the mouse on a control, as a click on it does
  // (assistive technology's click); nothing for a control that takes no mouse.
  void Click(Control& control);
  // Lets go of what Space holds down without clicking it: a modal box takes
  // the keyboard, and the key's release will not come here.
  void CancelKeyPress() { if (key_press_) ReleaseKeyPress(false); }
  // Brings every control up to date with its bound variable.
  void ShowVariables();

  // Repaints and presents what is dirty; nothing when nothing is.
  void Paint();
  // Gives the display the program's icon (the module's PROGRAM-ICON_PNG)
  // for the task bar right after the window's first frame, which need not
  // wait for it to be decoded and sent.
  void ShowProgramIconAfterFirstFrame() { program_icon_pending_ = true; }
  const Bitmap& Frame() const { return frame_; }

  // ControlHost
  void Post(int event, int control) override { sink_(event, control); }
  void Invalidate(Rect area) override;
  const ModuleList& Modules() const override { return modules_; }
  Pictures& GetPictures() const override { return pictures_; }
  int PaintDpi() const override { return scale_.DeviceDpi(dpi_); }
  // The device scale the window is drawn at: the display's when it was made, then its surface's.
  DeviceScale Scale() const override { return scale_; }
  // The font DPI the window is laid out at: the display's when it was made, then its surface's.
  int Dpi() const { return dpi_; }

 private:
  Control* HitTest(Point device) const;
  void MoveFocus(int step);
  void HandleKey(const InputEvent& input);
  void HandleKeyUp(const InputEvent& input);
  // Lets go of the control that Space holds down, clicking it or not.
  void ReleaseKeyPress(bool click);
  std::expected<void, RuntimeError> LayOutAt(int dpi, DeviceScale scale);

  Display& display_;
  const ModuleList& modules_;
  Pictures& pictures_;
  bool program_icon_pending_ = false;
  EventSink sink_;
  CancelAction cancel_;
  SurfaceId surface_ = 0;
  std::string title_;
  SurfaceKind kind_ = SurfaceKind::Dialog;
  Bitmap frame_;
  std::size_t largest_allocation_ = kNoAllocationLimit;
  Rect dirty_;  // in device pixels
  // The frame is all window face, as allocated, and nothing has painted on it
  // yet: its first paint need not fill the face again.
  bool frame_is_face_ = false;
  Units units_;
  int dpi_;
  DeviceScale scale_;
  std::unique_ptr<WindowLayout> layout_;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focus_ = nullptr;
  Control* capture_ = nullptr;
  Control* key_press_ = nullptr;  // the control Space holds down
  Button* default_button_ = nullptr;
};

}  // namespace runtime
