// Building an open window and its controls from a window definition record.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>

#include "runtime/display/Display.h"
#include "runtime/error/ErrorReport.h"
#include "runtime/module/ModuleList.h"
#include "runtime/paint/Fonts.h"
#include "runtime/window/Window.h"
#include "resources/Definition.h"

namespace runtime {

struct BuildContext {
  Display& display;
  Fonts& fonts;
  const ModuleList& modules;
  EventSink sink;
  // The declared variable addresses, ended by nullptr.
  std::span<void* const> variables;
  // The most bytes one framebuffer may take (the context's limit; tests lower it).
  std::size_t largest_allocation = kNoAllocationLimit;
};

// Bounds on what a record may ask for. A client area wider or taller than
// kMaxClientSide pixels is refused with error 536, as no display shows it; a
// font size above kMaxFontPoints is taken as kMaxFontPoints; a control's
// position and size, in pixels, are clamped to +-kMaxCoordinate, far outside
// any window, so that arithmetic on them stays in range.
inline constexpr int kMaxClientSide = 8192;
inline constexpr int kMaxFontPoints = 96;
inline constexpr int kMaxCoordinate = 1 << 20;

// Measures the font, sets the units, creates the surface and builds the
// controls in chain order, binding the variables in that order.
std::expected<std::unique_ptr<Window>, RuntimeError> BuildWindow(const windef::Window& record,
                                                                 const BuildContext& context);

// The average character width and the height by which dialog units are measured.
FontMeasure MeasureFont(const Font& font);

}  // namespace runtime
