// The base of every control.
#include "runtime/window/Control.h"

namespace runtime {

void Control::SetBounds(Rect bounds) {
  if (bounds == bounds_) return;
  // Invalidating before and after the assignment repaints both the area left behind and the area
  // now covered, because Invalidate uses bounds_.
  Invalidate();
  bounds_ = bounds;
  Invalidate();
}

void Control::ChangeFont(std::shared_ptr<const Font> font, std::shared_ptr<const Font> layout_font) {
  // The shared pointers are compared, not the fonts' contents; the text colour is kept.
  if (font == font_ && layout_font == layout_font_) return;
  font_ = std::move(font);
  layout_font_ = std::move(layout_font);
  Invalidate();
}

// Without a font the width is 0; without a layout font it is the font's own width; otherwise
// TextSpacing places the characters by the layout font at the host's scale, matching DrawText.
int Control::ShownTextWidth(std::string_view text) const {
  if (!font_) return 0;
  if (!layout_font_) return font_->TextWidth(text);
  return TextSpacing{*layout_font_, host_.Scale()}.Width(text);
}

void Control::DrawText(Painter& painter, Point top_left, std::string_view text) const {
  if (!font_) return;
  if (!layout_font_) {
    painter.DrawText(*font_, top_left, text, TextColor());
    return;
  }
  // The same spacing as in ShownTextWidth, so measured and drawn widths agree.
  const TextSpacing spacing{*layout_font_, host_.Scale()};
  painter.DrawText(*font_, top_left, text, TextColor(), &spacing);
}

void Control::SetVisibility(Visibility visibility) {
  if (visibility == visibility_) return;
  visibility_ = visibility;
  Invalidate();
}

void Control::SetEnablement(Enablement enablement) {
  if (enablement == enablement_) return;
  enablement_ = enablement;
  Invalidate();
}

void Control::SetText(std::string_view text) {
  // An identical text causes no repaint.
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

}  // namespace runtime
