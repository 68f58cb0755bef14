// A window's title bar and border, painted with the runtime's painter and fonts.
#include "runtime/paint/DialogFramePainter.h"

#include <algorithm>

#include "runtime/paint/Color.h"
#include "runtime/paint/Fonts.h"
#include "runtime/paint/Painter.h"

namespace runtime {
namespace {

constexpr Rgba kActiveBorder{0x70, 0x70, 0x70, 0xFF};
constexpr Rgba kInactiveBorder{0xAA, 0xAA, 0xAA, 0xFF};
constexpr Rgba kTitleFace = kWhite;
constexpr Rgba kInactiveText{0x99, 0x99, 0x99, 0xFF};
constexpr int kBaseDpi = 96;
constexpr int kCaptionIndent = 8;  // pixels at kBaseDpi, from the title bar's left edge

}  // namespace

void DialogFramePainter::PaintFrame(Bitmap& target, Rect bar, std::string_view caption, FrameState state, int dpi) {
  Painter painter(target);
  painter.FillRect(target.Bounds(), state == FrameState::Active ? kActiveBorder : kInactiveBorder);
  painter.FillRect(bar, kTitleFace);
  if (caption.empty()) return;
  auto font = fonts_.Open({std::string(kDefaultFontFace), kDefaultFontPoints}, dpi);
  if (!font) return;
  const int indent = std::max(1, (kCaptionIndent * dpi + kBaseDpi / 2) / kBaseDpi);
  const Point at{indent, (bar.height - (*font)->Height()) / 2};
  painter.Within(bar).DrawText(**font, at, caption, state == FrameState::Active ? kWindowText : kInactiveText);
}

}  // namespace runtime
