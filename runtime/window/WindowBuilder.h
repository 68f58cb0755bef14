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
#include "runtime/picture/Pictures.h"
#include "runtime/window/DefinitionLayout.h"
#include "runtime/window/ControlPlace.h"
#include "runtime/window/Window.h"
#include "resources/Definition.h"

namespace runtime {

struct BuildContext {
  Display& display;
  Fonts& fonts;
  Pictures& pictures;
  const ModuleList& modules;
  EventSink sink;
  // The declared variable addresses, ended by nullptr.
  std::span<void* const> variables;
  // The most bytes one framebuffer may take (the context's limit; tests lower it).
  std::size_t largest_allocation = kNoAllocationLimit;
};

// Bounds on what a record may ask for: a client area larger than
// kMaxClientSide pixels is refused (DefinitionLayout.h), a control's position
// and size are clamped to +-kMaxCoordinate pixels (ControlPlace.h), and a font
// size above kMaxFontPoints is taken as kMaxFontPoints.
inline constexpr int kMaxFontPoints = 96;

// Measures the font, sets the units, creates the surface and builds the
// controls in chain order, binding the variables in that order. The window
// keeps its layout (DefinitionLayout), to be laid out again at another DPI.
std::expected<std::unique_ptr<Window>, RuntimeError> BuildWindow(const windef::Window& record,
                                                                 const BuildContext& context);

}  // namespace runtime
