// Paints the title bar and border that a display draws around a window itself, with the runtime's fonts.
#pragma once

#include <string_view>

#include "runtime/paint/Bitmap.h"
#include "runtime/paint/Geometry.h"

namespace runtime {

class Fonts;

enum class FrameState { Active, Inactive };

// A display that decorates its windows itself (Wayland without the
// compositor's decorations) calls this through its virtual function, so that
// the title bar has the same text as the windows it frames: the caption in
// the message box's font, at the window's DPI, in the look of a plain
// dialog's title bar with no buttons.
class FramePainter {
 public:
  explicit FramePainter(Fonts& fonts) : fonts_(fonts) {}
  virtual ~FramePainter() = default;
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Fills `target` with the border's colour and paints the title bar `bar`
  // in it with `caption` (Windows-1252) drawn at `dpi`. A caption whose font
  // cannot be had is left out: the frame is still drawn.
  virtual void PaintFrame(Bitmap& target, Rect bar, std::string_view caption, FrameState state, int dpi);

 private:
  Fonts& fonts_;
};

}  // namespace runtime
