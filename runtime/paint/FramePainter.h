// What a display that draws the title bars and borders of its windows itself paints them with.
#pragma once

#include <string_view>

#include "runtime/paint/Bitmap.h"
#include "runtime/paint/Geometry.h"

namespace runtime {

enum class FrameState { Active, Inactive };

// An interface with nothing but pure and inline functions, so that its type
// information is emitted wherever it is used: a display module calls it
// without linking the painter's code (DialogFramePainter.h) into itself.
class FramePainter {
 public:
  virtual ~FramePainter() = default;

  // Fills `target` with the border's colour and paints the title bar `bar`
  // in it with `caption` (Windows-1252) drawn at `dpi`.
  virtual void PaintFrame(Bitmap& target, Rect bar, std::string_view caption, FrameState state, int dpi) = 0;

 protected:
  FramePainter() = default;
  FramePainter(const FramePainter&) = default;
  FramePainter& operator=(const FramePainter&) = default;
};

}  // namespace runtime
