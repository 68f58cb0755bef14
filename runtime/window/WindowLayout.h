// How a window is laid out at a DPI, so that it can be laid out again when its surface's DPI changes.
#pragma once

#include <expected>
#include <memory>
#include <vector>

#include "runtime/error/ErrorReport.h"
#include "runtime/paint/Font.h"
#include "runtime/paint/Geometry.h"
#include "runtime/window/Units.h"

namespace runtime {

class Window;

struct LaidOutControl {
  std::shared_ptr<const Font> font;  // null for a control without text
  Rect bounds;
};

struct LaidOutWindow {
  Size client;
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
  // `window` laid out at `dpi`, changing nothing: its client size, its units,
  // and each control's font and rectangle. An error (a font that cannot be
  // had, a client area too large) leaves the window as it is.
  virtual std::expected<LaidOutWindow, RuntimeError> Lay(const Window& window, int dpi) const = 0;
};

}  // namespace runtime
