// Laying out a window built from a definition record, at the DPI it is built at or at a later one.
#include "runtime/window/DefinitionLayout.h"

#include <algorithm>
#include <string>

#include "runtime/window/ControlKind.h"
#include "runtime/window/Window.h"

namespace runtime {
namespace {

constexpr int kMinimumClientSide = 1;

// The extent a control takes from its text where its record gives no width or height.
Size NaturalSize(int kind, const std::string& text, const Font* font, FontMeasure measure) {
  if (!font) return {};
  const int w = measure.average_width;
  const int h = measure.height;
  const int text_width = text.empty() ? 0 : font->TextWidth(text);
  switch (kind) {
    case ControlKind::String: return {text_width, font->Height() + h / 4};
    case ControlKind::Button: return {std::max(8 * w, text_width + 3 * w), font->Height() + 3 * h / 4};
    case ControlKind::CheckBox: return {text_width + 4 * w, font->Height() + h / 4};
    default: return {};
  }
}

}  // namespace

FontMeasure MeasureFont(const Font& font) { return {font.AverageCharWidth(), font.Height()}; }

namespace {

std::expected<std::shared_ptr<const Font>, RuntimeError> OpenFont(Fonts& fonts, const FontRequest& request, int dpi) {
  auto font = fonts.Open(request, dpi);
  if (!font) return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, font.error()));
  return *font;
}

}  // namespace

std::expected<DefinitionLayout::Metrics, RuntimeError> DefinitionLayout::Measure(int dpi, DeviceScale scale) const {
  auto font = OpenFont(fonts_, window_font_, dpi);
  if (!font) return std::unexpected(font.error());
  const FontMeasure measure = MeasureFont(**font);
  const Units units(units_, measure, dpi);
  const Size client{std::max(kMinimumClientSide, units.ToPixelsX(width_)),
                    std::max(kMinimumClientSide, units.ToPixelsY(height_))};
  const Size device = scale.Map(client);
  if (device.width > kMaxClientSide || device.height > kMaxClientSide) {
    return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {},
                                     "a window of " + std::to_string(device.width) + " x " +
                                         std::to_string(device.height) + " pixels is larger than " +
                                         std::to_string(kMaxClientSide) + " x " + std::to_string(kMaxClientSide)));
  }
  auto paint_font = scale.IsOne() ? font : OpenFont(fonts_, window_font_, scale.DeviceDpi(dpi));
  if (!paint_font) return std::unexpected(paint_font.error());
  return Metrics{*font, *paint_font, measure, units, client};
}

Rect DefinitionLayout::Place(const Control& control, const Font* font, const Metrics& metrics) {
  const ControlPlace& place = control.GetPlace();
  return PlaceAt(place, metrics.units, NaturalSize(control.Kind(), place.natural_text, font, metrics.measure));
}

std::expected<LaidOutWindow, RuntimeError> DefinitionLayout::Lay(const Window& window, int dpi,
                                                                DeviceScale scale) const {
  auto metrics = Measure(dpi, scale);
  if (!metrics) return std::unexpected(metrics.error());
  const auto& controls = window.Controls();
  LaidOutWindow laid{metrics->client, metrics->units, {}};
  laid.controls.reserve(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& control = *controls[i];
    LaidOutControl placed;
    std::shared_ptr<const Font> layout_font;
    if (const Font* font = control.TextFont()) {
      auto opened = OpenFont(fonts_, font->Request(), dpi);
      if (!opened) return std::unexpected(opened.error());
      layout_font = *opened;
      auto painted = scale.IsOne() ? opened : OpenFont(fonts_, font->Request(), scale.DeviceDpi(dpi));
      if (!painted) return std::unexpected(painted.error());
      placed.font = *painted;
      if (!scale.IsOne()) placed.layout_font = layout_font;
    }
    placed.bounds = Place(control, layout_font.get(), *metrics);
    // A control the program laid exactly over an earlier one (the switch's
    // region and image over the check box they replace, copied property by
    // property) stays exactly over it. Its own numbers, read off the other's
    // pixels at the old DPI, could round a pixel away from it at the new
    // one, where a window built afresh has the two coincide; and the tab
    // order rests on that (Window::TabOrder).
    const Rect old_bounds = control.Bounds();
    if (control.GetPlace().ByProgram() && !old_bounds.IsEmpty()) {
      for (std::size_t j = 0; j < i; ++j) {
        if (controls[j]->Bounds() == old_bounds) {
          placed.bounds = laid.controls[j].bounds;
          break;
        }
      }
    }
    laid.controls.push_back(std::move(placed));
  }
  return laid;
}

}  // namespace runtime
