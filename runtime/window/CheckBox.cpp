// A check box: toggling stores the value, then reports the control accepted.
#include "runtime/window/CheckBox.h"

#include "runtime/events/EventNumber.h"

namespace runtime {
namespace {

constexpr Rgba kBoxBorder{0x33, 0x33, 0x33, 0xFF};
constexpr Rgba kBoxFace = kWhite;
constexpr Rgba kPressedFace{0xCC, 0xE4, 0xF7, 0xFF};
constexpr Rgba kDisabledBorder{0xBC, 0xBC, 0xBC, 0xFF};
// At 96 DPI; they follow the display's DPI.
constexpr int kTextGap = 3;
// Horizontal margin only: the focus mark spans the text's width plus this on each side, and
// exactly the font's height.
constexpr int kFocusOutset = 1;  // the focus mark's margin around the text

// The tick: short strokes, two pixels thick, inside the 13-pixel box.
constexpr Rect kTick[] = {{3, 6, 2, 2}, {4, 7, 2, 2}, {5, 8, 2, 2}, {6, 7, 2, 2},
                          {7, 6, 2, 2}, {8, 5, 2, 2}, {9, 4, 2, 2}};

}  // namespace

void CheckBox::Bind(VariableBinding binding, std::optional<std::string> true_value,
                    std::optional<std::string> false_value) {
  // ShowVariable runs at once, so the box reflects the variable as soon as it is bound.
  binding_ = binding;
  true_value_ = std::move(true_value);
  false_value_ = std::move(false_value);
  ShowVariable();
}

void CheckBox::ShowVariable() {
  // An unbound box keeps whatever state clicks gave it.
  if (!binding_) return;
  bool checked = checked_;
  // The true value is tested first, so when both texts are equal and match, the box is checked; a
  // value matching neither leaves checked_ as it was.
  if (true_value_ && binding_->Equals(*true_value_)) {
    checked = true;
  } else if (false_value_ && binding_->Equals(*false_value_)) {
    checked = false;
  }
  // The box repaints only when its state actually changes.
  if (checked != checked_) {
    checked_ = checked;
    Invalidate();
  }
}

void CheckBox::Click() {
  // The box toggles and stores before it posts, so the variable already holds the new value when
  // the program receives Accepted.
  checked_ = !checked_;
  Invalidate();
  if (binding_) {
    // Without its texts a check box stores 1 and 0.
    if (checked_) {
      // An unset true text stores "1" and an unset false text stores "0"; a box with only one text
      // set stores the digit for the other.
      binding_->Store(true_value_.value_or("1"));
    } else {
      binding_->Store(false_value_.value_or("0"));
    }
  }
  Host().Post(Event::Accepted, Number());
}

void CheckBox::Paint(Painter& painter, const PaintState& state) const {
  Rect area{0, 0, DeviceBounds().width, DeviceBounds().height};
  const int box_size = BoxSize();
  // With TextSide::Left the box sits at the right edge and the text starts at x 0; otherwise the
  // box is at x 0 and the text follows it after kTextGap.
  int box_x = side_ == TextSide::Left ? area.width - box_size : 0;
  Rect box{box_x, (area.height - box_size) / 2, box_size, box_size};
  painter.FillRect(box, IsPressed() ? kPressedFace : kBoxFace);
  painter.DrawRectOutline(box, IsEnabled() ? kBoxBorder : kDisabledBorder);
  if (checked_) {
    for (Rect stroke : kTick) {
      // Each coordinate is scaled on its own and then offset by the box's corner; if Scaled
      // doubles lengths, {3, 6, 2, 2} becomes {6, 12, 4, 4}.
      const Rect scaled{Scaled(stroke.x), Scaled(stroke.y), Scaled(stroke.width), Scaled(stroke.height)};
      painter.FillRect(scaled.Translated(box.x, box.y), IsEnabled() ? kBoxBorder : kDisabledBorder);
    }
  }

  const Font* font = TextFont();
  // Without a font or text, the focus mark surrounds the box itself.
  Rect focus = box;
  if (font && !Text().empty()) {
    int width = ShownTextWidth(Text());
    int text_x = side_ == TextSide::Left ? 0 : box_size + Scaled(kTextGap);
    Point at{text_x, (area.height - font->Height()) / 2};
    DrawText(painter, at, Text());
    const int outset = Scaled(kFocusOutset);
    focus = {at.x - outset, at.y, width + 2 * outset, font->Height()};
  }
  if (state.focused) painter.DrawFocusRect(focus);
}

}  // namespace runtime
