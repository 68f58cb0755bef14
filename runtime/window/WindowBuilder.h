// Building an open window and its controls from a window definition record.
#pragma once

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
};

// Measures the font, sets the units, creates the surface and builds the
// controls in chain order, binding the variables in that order.
std::expected<std::unique_ptr<Window>, RuntimeError> BuildWindow(const windef::Window& record,
                                                                 const BuildContext& context);

// The average character width and the height by which dialog units are measured.
FontMeasure MeasureFont(const Font& font);

}  // namespace runtime
