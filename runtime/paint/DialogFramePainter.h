// Paints the title bar and border that a display draws around a window itself, with the runtime's fonts.
#pragma once

#include <string_view>

#include "runtime/paint/FramePainter.h"

namespace runtime {

class Fonts;

// The runtime's frame painter, which the context hands its display, so that
// the title bar has the same text as the windows it frames: the caption in
// the message box's font, at the window's DPI, in the look of a plain
// dialog's title bar with no buttons.
class DialogFramePainter final : public FramePainter {
 public:
  explicit DialogFramePainter(Fonts& fonts) : fonts_(fonts) {}
  DialogFramePainter(const DialogFramePainter&) = delete;
  DialogFramePainter& operator=(const DialogFramePainter&) = delete;

  // A caption whose font cannot be had is left out: the frame is still drawn.
  void PaintFrame(Bitmap& target, Rect bar, std::string_view caption, FrameState state, int dpi) override;

 private:
  Fonts& fonts_;
};

}  // namespace runtime
