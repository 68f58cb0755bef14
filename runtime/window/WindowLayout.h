// How a window is laid out at a DPI, so that it can be laid out again when its surface's DPI changes.
#pragma once

#include <expected>
#include <memory>
#include <vector>

#include "runtime/error/ErrorReport.h"
#include "runtime/paint/DeviceScale.h"
#include "runtime/paint/Font.h"
#include "runtime/paint/Geometry.h"
#include "runtime/window/Units.h"

namespace runtime {

class Window;

struct LaidOutControl {
  std::shared_ptr<const Font> font;         // at the paint DPI; null for a control without text
  std::shared_ptr<const Font> layout_font;  // at the font DPI where that is another DPI, else null
  Rect bounds;                       // in logical pixels
};

struct LaidOutWindow {
  Size client;  // in logical pixels
  Units units;
  std::vector<LaidOutControl> controls;  // in the order of the window's controls
};

// A window built from a record and a message box each know how they were
// laid out; the window asks again when its surface's DPI changes, so that
// both a window built at that DPI and one laid out again at it look the same
// to the pixel.
class WindowLayout {
 public:
  virtual ~WindowLayout() = default;
  // `window` laid out at the font DPI `dpi` for drawing at `scale`, changing
  // nothing: its logical client size, its units, and each control's
  // rectangle and its font at the paint DPI (`scale.DeviceDpi(dpi)`). An
  // error (a font that cannot be had, a client area too large) leaves the
  // window as it is.
  virtual std::expected<LaidOutWindow, RuntimeError> Lay(const Window& window, int dpi, DeviceScale scale) const = 0;
};

}  // namespace runtime
