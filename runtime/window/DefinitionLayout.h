// How a window built from a definition record is laid out at a DPI.
#pragma once

#include <expected>
#include <memory>

#include "runtime/error/ErrorReport.h"
#include "runtime/paint/Fonts.h"
#include "runtime/window/Control.h"
#include "runtime/window/Units.h"
#include "runtime/window/WindowLayout.h"

namespace runtime {

// A client area wider or taller than kMaxClientSide device pixels is refused
// with error 536, as no display shows it.
inline constexpr int kMaxClientSide = 8192;

// The average character width and the height by which dialog units are measured.
FontMeasure MeasureFont(const Font& font);

// The window font measures the units; the record's size in them gives the
// client area, and each control's place its rectangle. The builder lays
// the window out with this when it builds it, and the window with the same
// code when its DPI changes, so that both give the same pixels.
class DefinitionLayout final : public WindowLayout {
 public:
  DefinitionLayout(Fonts& fonts, FontRequest window_font, UnitKind units, UnitValue width, UnitValue height)
      : fonts_(fonts), window_font_(std::move(window_font)), units_(units), width_(width), height_(height) {}

  // What the whole window takes at a font DPI and device scale.
  struct Metrics {
    std::shared_ptr<const Font> font;        // at the font DPI: it measures the units
    std::shared_ptr<const Font> paint_font;  // the same at the paint DPI (or `font` at scale 1), for controls without a font of their own
    FontMeasure measure;
    Units units;
    Size client;  // in logical pixels
  };
  // Error 536 when the window font cannot be had or the client area is, in
  // device pixels, larger than kMaxClientSide.
  std::expected<Metrics, RuntimeError> Measure(int dpi, DeviceScale scale) const;
  // A control's rectangle: its place in the units, a side it leaves out
  // as the extent of its text in `font` (its own font at that DPI).
  static Rect Place(const Control& control, const Font* font, const Metrics& metrics);

  std::expected<LaidOutWindow, RuntimeError> Lay(const Window& window, int dpi, DeviceScale scale) const override;

 private:
  Fonts& fonts_;
  FontRequest window_font_;
  UnitKind units_;
  UnitValue width_;
  UnitValue height_;
};

}  // namespace runtime
