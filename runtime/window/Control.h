// The base of every control: its number, kind, place, state and painting hook.
//
// A control paints in its own device pixels (the painter is already translated
// and clipped to its rectangle) and never touches the framebuffer outside
// Paint. Setters compare, assign and invalidate. How a mouse press becomes a
// click is PressableControl's; a region hit-tests and paints nothing; a string
// and an image only paint.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/paint/Color.h"
#include "runtime/window/ControlKind.h"
#include "runtime/paint/Font.h"
#include "runtime/paint/Geometry.h"
#include "runtime/paint/Painter.h"
#include "runtime/window/ControlHost.h"
#include "runtime/window/ControlPlace.h"
#include "runtime/window/DpiScale.h"

namespace runtime {


enum class Visibility { Shown, Hidden };
enum class Enablement { Enabled, Disabled };

struct PaintState {
  bool focused = false;
};

class Control {
 public:
  Control(ControlHost& host, int number, int kind) : host_(host), number_(number), kind_(kind) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int Number() const { return number_; }
  int Kind() const { return kind_; }

  // Where the control lies in logical pixels, which the window's units convert.
  Rect Bounds() const { return bounds_; }
  void SetBounds(Rect bounds);
  // Where it lies in the frame's device pixels: what it paints and what the mouse hits.
  Rect DeviceBounds() const { return host_.Scale().Map(bounds_); }
  // Where the control was put in its window's units, from which a window
  // laid out again at another DPI derives its bounds.
  const ControlPlace& GetPlace() const { return place_; }
  void SetPlace(ControlPlace place) { place_ = std::move(place); }

  bool IsVisible() const { return visibility_ == Visibility::Shown; }
  void SetVisibility(Visibility visibility);
  bool IsEnabled() const { return enablement_ == Enablement::Enabled; }
  void SetEnablement(Enablement enablement);

  const std::string& Text() const { return text_; }
  virtual void SetText(std::string_view text);

  // The font the text is painted with, at the window's paint DPI, and, at a
  // device scale other than 1, the same font at the window's font DPI,
  // whose advances times the scale place the characters (TextSpacing).
  void SetFont(std::shared_ptr<const Font> font, Rgba color, std::shared_ptr<const Font> layout_font = nullptr) {
    font_ = std::move(font);
    layout_font_ = std::move(layout_font);
    text_color_ = color;
  }
  // The same font at another DPI or scale, in the same colour.
  void ChangeFont(std::shared_ptr<const Font> font, std::shared_ptr<const Font> layout_font = nullptr);
  const Font* TextFont() const { return font_.get(); }

  // Whether Tab reaches the control (a visible, enabled tab stop).
  virtual bool IsTabStop() const { return false; }
  void SetSkip(bool skip) { skip_ = skip; }

  // Whether a mouse press over the control goes to it.
  virtual bool TakesMouse() const { return false; }
  virtual void OnMouseDown() {}
  virtual void OnMouseMove(bool inside) { (void)inside; }
  virtual void OnMouseUp(bool inside) { (void)inside; }
  // Enter on the default button or on a focused control that Enter presses.
  virtual void Activate() {}
  // Whether Enter presses the control while it has the focus (a push button);
  // on any other control Enter presses the window's default button.
  virtual bool PressedByEnter() const { return false; }

  // The window's device scale changed (its fonts and rectangle are already
  // the new ones): a control that holds pixels made for the old scale makes them again.
  virtual void ScaleChanged() {}

  // Brings what the control shows up to date with its bound variable.
  virtual void ShowVariable() {}

  // On/off properties that only some kinds use (Imm, Centered).
  virtual void SetFlagProperty(int property, bool on) { (void)property; (void)on; }
  virtual bool FlagProperty(int property) const { (void)property; return false; }

  virtual void Paint(Painter& painter, const PaintState& state) const = 0;
  // Painted for the focused control after every control, for a control whose
  // focus mark the controls made after it would cover.
  virtual void PaintFocusAbove(Painter& painter) const { (void)painter; }

 protected:
  ControlHost& Host() const { return host_; }
  // A length given for 96 DPI at scale 1, in device pixels.
  int Scaled(int pixels) const { return ScaleForDpi(pixels, host_.PaintDpi()); }
  void Invalidate() { host_.Invalidate(bounds_); }
  bool SkipFlag() const { return skip_; }
  Rgba TextColor() const { return IsEnabled() ? text_color_ : kDisabledText; }
  // The width `text` takes in the text font, in device pixels, and drawing it there.
  int ShownTextWidth(std::string_view text) const;
  void DrawText(Painter& painter, Point top_left, std::string_view text) const;
  static constexpr Rgba kDisabledText{0x6D, 0x6D, 0x6D, 0xFF};

 private:
  ControlHost& host_;
  int number_;
  int kind_;
  Rect bounds_;
  ControlPlace place_;
  Visibility visibility_ = Visibility::Shown;
  Enablement enablement_ = Enablement::Enabled;
  bool skip_ = false;
  std::string text_;
  std::shared_ptr<const Font> font_;
  std::shared_ptr<const Font> layout_font_;  // null: the text font's own advances
  Rgba text_color_ = kWindowText;
};

}  // namespace runtime
