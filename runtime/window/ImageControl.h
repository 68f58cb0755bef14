// An image: shows the picture named by its Text, painted as part of the window.
//
// Setting the same text does nothing; another name releases the picture and
// loads the new one (a name that finds nothing leaves no picture); "" only
// releases it. The picture is loaded for the window's device scale
// (LoadPictureAt: its stored size times the scale, from the version drawn
// for it where there is one) and again when the scale changes. With Centered
// on, the picture keeps that size, centred in the control and clipped to it;
// otherwise it is stretched over the control.
// An image never takes the mouse.
#pragma once

#include <optional>

#include "runtime/paint/Bitmap.h"
#include "runtime/window/Control.h"

namespace runtime {

class ImageControl final : public Control {
 public:
  ImageControl(ControlHost& host, int number) : Control(host, number, ControlKind::Image) {}

  void SetText(std::string_view text) override;
  void SetFlagProperty(int property, bool on) override;
  void ScaleChanged() override;
  bool FlagProperty(int property) const override;

  // The picture as shown, in device pixels.
  const std::optional<Bitmap>& Picture() const { return picture_; }
  void Paint(Painter& painter, const PaintState& state) const override;

 private:
  std::optional<Bitmap> picture_;
  bool centered_ = false;
};

}  // namespace runtime
