// Loading and painting an image control's picture.
#include "runtime/window/ImageControl.h"

#include <cstdint>

#include "runtime/picture/PictureLoader.h"
#include "runtime/window/Property.h"

namespace runtime {

void ImageControl::SetText(std::string_view text) {
  if (text == Text()) return;
  picture_.reset();
  Control::SetText(text);
  if (!text.empty()) picture_ = LoadPictureAt(Host().GetPictures(), text, Host().Modules(), Host().Scale());
  Invalidate();
}

void ImageControl::ScaleChanged() {
  picture_.reset();
  if (!Text().empty()) picture_ = LoadPictureAt(Host().GetPictures(), Text(), Host().Modules(), Host().Scale());
  Invalidate();
}

void ImageControl::SetFlagProperty(int property, bool on) {
  if (property != Prop::Centered || on == centered_) return;
  centered_ = on;
  Invalidate();
}

bool ImageControl::FlagProperty(int property) const { return property == Prop::Centered && centered_; }

void ImageControl::Paint(Painter& painter, const PaintState&) const {
  if (!picture_ || picture_->IsEmpty()) return;
  Rect bounds = DeviceBounds();
  if (centered_) {
    // Centred in client coordinates, halving toward zero, so an odd
    // remainder leaves the extra pixel on the right or at the bottom.
    const std::int64_t left = (std::int64_t{bounds.Left()} + bounds.Right() - picture_->Width()) / 2;
    const std::int64_t top = (std::int64_t{bounds.Top()} + bounds.Bottom() - picture_->Height()) / 2;
    painter.DrawBitmap(*picture_, {Saturated(left - bounds.x), Saturated(top - bounds.y)});
    return;
  }
  // Stretched: each target pixel takes its nearest source pixel. Only the
  // pixels the painter can reach are made, one by one, so a control of any
  // size paints without a stretched copy of the picture in memory.
  const Rect visible = painter.Clip().Intersected({0, 0, bounds.width, bounds.height});
  for (int y = visible.Top(); y < visible.Bottom(); ++y) {
    const auto sy = static_cast<int>(std::int64_t{y} * picture_->Height() / bounds.height);
    for (int x = visible.Left(); x < visible.Right(); ++x) {
      const auto sx = static_cast<int>(std::int64_t{x} * picture_->Width() / bounds.width);
      painter.FillRect({x, y, 1, 1}, picture_->At(sx, sy));
    }
  }
}

}  // namespace runtime
