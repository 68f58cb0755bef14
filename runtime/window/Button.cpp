// A push button in the look of a plain dialog.
#include "runtime/window/Button.h"

#include "runtime/events/EventNumber.h"

namespace runtime {
namespace {

constexpr Rgba kFace{0xE1, 0xE1, 0xE1, 0xFF};
constexpr Rgba kBorder{0xAD, 0xAD, 0xAD, 0xFF};
constexpr Rgba kPressedFace{0xCC, 0xE4, 0xF7, 0xFF};
constexpr Rgba kPressedBorder{0x00, 0x54, 0x99, 0xFF};
constexpr Rgba kFocusBorder{0x00, 0x78, 0xD7, 0xFF};
// At 96 DPI; both follow the display's DPI.
constexpr int kFocusInset = 3;
// Scaled to device pixels in Paint; each pixel of width adds one nested outline.
constexpr int kFrameWidth = 1;

}  // namespace

void Button::Click() {
  // A close action posts CloseWindow with control 0, and no action posts Accepted with the
  // button's number; any other standard action posts nothing here.
  if (standard_action_ == windef::kStandardActionClose) {
    Host().Post(Event::CloseWindow, 0);
  } else if (standard_action_ == 0) {
    Host().Post(Event::Accepted, Number());
  }
}

void Button::Paint(Painter& painter, const PaintState& state) const {
  Rect area{0, 0, DeviceBounds().width, DeviceBounds().height};
  bool pressed = IsPressed();
  painter.FillRect(area, pressed ? kPressedFace : kFace);
  // Pressed takes precedence; otherwise a focused or default button gets the focus colour, so the
  // default button stands out even without the focus.
  Rgba border = pressed ? kPressedBorder : (state.focused || is_default_) ? kFocusBorder : kBorder;
  Rect frame = area;
  for (int i = 0; i < Scaled(kFrameWidth); ++i) {
    painter.DrawRectOutline(frame, border);
    // Each pass shrinks the frame one pixel on every side; if Scaled(1) gives 2, two nested
    // outlines are drawn.
    frame = {frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2};
  }
  if (const Font* font = TextFont()) {
    int width = ShownTextWidth(Text());
    // ShownTextWidth measures with the same spacing DrawText uses, so the label is centred as it
    // is actually drawn.
    Point at{(area.width - width) / 2, (area.height - font->Height()) / 2};
    DrawText(painter, at, Text());
  }
  if (state.focused) {
    const int inset = Scaled(kFocusInset);
    // The focus rectangle is inset kFocusInset on all four sides, inside the frame outlines.
    painter.DrawFocusRect({inset, inset, area.width - 2 * inset, area.height - 2 * inset});
  }
}

}  // namespace runtime
