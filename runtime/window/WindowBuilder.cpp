// Building an open window and its controls from a window definition record.
#include "runtime/window/WindowBuilder.h"

#include <algorithm>
#include <cstring>

#include "runtime/display/Monitors.h"
#include "runtime/window/Button.h"
#include "runtime/window/CheckBox.h"
#include "runtime/window/StringControl.h"
#include "runtime/window/WindowRecordFinder.h"

namespace runtime {
namespace {

// The module name reported when a control's use descriptor has an unsupported variable type.
constexpr std::string_view kUseModule = "CTLUSE";

// When the device scale is one, both fonts are the same object. ControlFactory::Build uses that to
// pass no separate layout font.
struct ResolvedFont {
  std::shared_ptr<const Font> font;        // at the font DPI, which places the control
  std::shared_ptr<const Font> paint_font;  // at the paint DPI, which draws its text
  Rgba color;
};

// A font record over the font it inherits from: what the record gives wins.
FontRequest Inherit(const FontRequest& base, Rgba base_color, const std::optional<windef::FontRecord>& record,
                 Rgba& color) {
  // The result starts as the inherited request. Each field the record gives replaces only that
  // field.
  FontRequest request = base;
  color = base_color;
  if (!record) return request;
  if (!record->face.empty()) request.face = record->face.substr(0, windef::kMaxFaceNameUsed);
  // A size of 0 means none is given. Larger sizes are capped at kMaxFontPoints.
  if (record->size != 0) request.points = std::min<int>(record->size, kMaxFontPoints);
  // For example, 0x00332211 gives red 0x11, green 0x22 and blue 0x33, always fully opaque.
  if (record->colour != windef::kColourNotGiven) {
    // A stored colour is 0x00BBGGRR.
    color = {static_cast<std::uint8_t>(record->colour), static_cast<std::uint8_t>(record->colour >> 8),
             static_cast<std::uint8_t>(record->colour >> 16), 0xFF};
  }
  // A style of 0 keeps the inherited style whole. Any other style sets italic, underline and
  // strikeout outright, clearing inherited ones, while the weight changes only when the style
  // gives a non-zero one.
  if (record->style != windef::kStyleNotGiven && record->style != 0) {
    int weight = static_cast<int>(record->style & windef::kStyleWeightMask);
    if (weight != 0) request.weight = weight;
    request.italic = (record->style & windef::kStyleItalic) != 0;
    request.underline = (record->style & windef::kStyleUnderline) != 0;
    request.strikeout = (record->style & windef::kStyleStrikeOut) != 0;
  }
  return request;
}

UnitKind UnitsOf(std::uint32_t flags_a) {
  // Any unit code not listed falls back to dialog units.
  switch (flags_a & windef::WindowFlagsA::UnitsMask) {
    case windef::WindowFlagsA::UnitsMillimetres: return UnitKind::Millimetres;
    case windef::WindowFlagsA::UnitsThousandthsOfInch: return UnitKind::Thousandths;
    case windef::WindowFlagsA::UnitsPixels: return UnitKind::Pixels;
    default: return UnitKind::DialogUnits;
  }
}

// A coordinate the record leaves out reads as 0.
int Given(std::int32_t value) { return windef::IsGiven(value) ? value : 0; }

int Bounded(int pixels) { return std::clamp(pixels, -kMaxCoordinate, kMaxCoordinate); }

// Where the record puts a control: its position (0 where it gives none),
// and its size, or the extent of its text where it gives none.
ControlPlace PlaceOf(const windef::Control& record) {
  // A given side is a whole number in the window's units, with scale 1.
  auto given = [](std::int32_t value) { return PlacedSide{PlacedSide::From::Definition, {Given(value), 1}}; };
  auto size = [&](std::int32_t value) {
    // A missing size is measured from the control's text when it is placed.
    return windef::IsGiven(value) ? given(value) : PlacedSide{PlacedSide::From::Natural, {}};
  };
  const windef::Position& p = record.position;
  return ControlPlace{given(p.x), given(p.y), size(p.width), size(p.height), record.text};
}

// Builds each control of a record in order. next_variable_ carries across calls, so the program's
// variable list is used up in the order the bound check boxes appear.
class ControlFactory {
 public:
  ControlFactory(Window& window, const BuildContext& context, const FontRequest& window_request, Rgba window_color,
                 const DefinitionLayout::Metrics& metrics)
      : window_(window), context_(context), window_request_(window_request), window_color_(window_color),
        metrics_(metrics) {}

  std::expected<void, RuntimeError> Build(const windef::Control& record);

 private:
  std::expected<ResolvedFont, RuntimeError> FontFor(const windef::Control& record);
  std::expected<void, RuntimeError> BindVariable(CheckBox& box, const windef::Control& record);

  Window& window_;
  const BuildContext& context_;
  FontRequest window_request_;
  Rgba window_color_;
  const DefinitionLayout::Metrics& metrics_;
  std::size_t next_variable_ = 0;
};

std::expected<ResolvedFont, RuntimeError> ControlFactory::FontFor(const windef::Control& record) {
  // Without a font record, a control shares the window's measured fonts and takes the window's
  // colour.
  if (!record.font) return ResolvedFont{metrics_.font, metrics_.paint_font, window_color_};
  Rgba color;
  FontRequest request = Inherit(window_request_, window_color_, record.font, color);
  const int dpi = window_.Dpi();
  auto font = context_.fonts.Open(request, dpi);
  if (!font) return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, font.error()));
  // Only a scaled window needs a second font opened for drawing.
  auto paint_font = window_.Scale().IsOne() ? font : context_.fonts.Open(request, window_.PaintDpi());
  if (!paint_font) return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, paint_font.error()));
  return ResolvedFont{*font, *paint_font, color};
}

std::expected<void, RuntimeError> ControlFactory::BindVariable(CheckBox& box, const windef::Control& record) {
  if (!record.use) return {};
  const windef::UseDescriptor& use = *record.use;
  // An unsupported type fails the whole build, naming the control's number.
  if (use.type == VariableType::Unsupported) {
    return std::unexpected(
        MakeError(ErrorNumber::VariableListExhausted, kUseModule, "control " + std::to_string(record.number)));
  }
  // Advances past an entry only when it is non-null. The end of the list and a null entry both
  // yield null.
  auto take = [&]() -> void* {
    void* entry = next_variable_ < context_.variables.size() ? context_.variables[next_variable_] : nullptr;
    if (entry) ++next_variable_;
    return entry;
  };
  void* address = take();
  std::size_t size = use.size;
  // A size of 0 means the size comes at run time. A passed value of 0 or below, such as -5,
  // becomes size 0.
  if (address && size == 0) {
    // The size is passed at run time: the next entry addresses a 32-bit size.
    void* size_entry = take();
    if (size_entry) {
      std::int32_t passed;
      std::memcpy(&passed, size_entry, sizeof passed);
      size = passed > 0 ? static_cast<std::size_t>(passed) : 0;
    } else {
      // A variable whose size entry is missing is treated as no variable at all.
      address = nullptr;
    }
  }
  if (!address) {
    return std::unexpected(MakeError(ErrorNumber::VariableListExhausted, kWindowErrorModule,
                                     "no variable left for control " + std::to_string(record.number)));
  }
  box.Bind(VariableBinding(address, use.type, size), record.true_value, record.false_value);
  return {};
}

std::expected<void, RuntimeError> ControlFactory::Build(const windef::Control& record) {
  std::unique_ptr<Control> control;
  CheckBox* check_box = nullptr;
  Button* button = nullptr;
  // Only static texts, buttons and check boxes are built.
  switch (record.kind) {
    case windef::Kind::String:
      control = std::make_unique<StringControl>(window_, record.number);
      break;
    case windef::Kind::Button:
      control = std::make_unique<Button>(window_, record.number, record.standard_action);
      button = static_cast<Button*>(control.get());
      break;
    case windef::Kind::CheckBox: {
      auto side = (record.flags & windef::ControlFlags::CheckBoxTextLeft) ? TextSide::Left : TextSide::Right;
      control = std::make_unique<CheckBox>(window_, record.number, side);
      check_box = static_cast<CheckBox*>(control.get());
      break;
    }
    default:
      return {};  // a kind the runtime does not build: passed over, binds nothing
  }
  auto font = FontFor(record);
  if (!font) return std::unexpected(font.error());
  // The control draws with the paint font. It gets a separate layout font only when the two
  // differ.
  control->SetFont(font->paint_font, font->color, font->paint_font != font->font ? font->font : nullptr);
  control->SetText(record.text);
  if (check_box) {
    // A failed binding stops the build before the control is added to the window.
    if (auto bound = BindVariable(*check_box, record); !bound) return bound;
  }
  control->SetPlace(PlaceOf(record));
  // The bounds are measured with the font at the font DPI, which places the control.
  control->SetBounds(DefinitionLayout::Place(*control, font->font.get(), metrics_));
  if (record.flags & windef::ControlFlags::Hide) control->SetVisibility(Visibility::Hidden);
  if (record.flags & windef::ControlFlags::Disable) control->SetEnablement(Enablement::Disabled);
  control->SetSkip((record.flags & windef::ControlFlags::Skip) != 0);
  window_.Add(std::move(control));
  // The default button is set after Add, so it is marked once it belongs to the window. A later
  // default button replaces an earlier one.
  if (button && (record.button_flags & windef::ButtonFlags::Default)) window_.SetDefaultButton(button);
  return {};
}

}  // namespace

std::expected<std::unique_ptr<Window>, RuntimeError> BuildWindow(const windef::Window& record,
                                                                 const BuildContext& context) {
  Rgba color;
  FontRequest default_request{.face = std::string(kDefaultFontFace), .points = kDefaultFontPoints};
  // The window's own font record overrides the default face and points, and the default text
  // colour.
  FontRequest request = Inherit(default_request, kWindowText, record.font, color);
  // The layout is kept by the window, so it can lay the window out again when the surface's DPI or
  // scale changes.
  auto layout = std::make_unique<DefinitionLayout>(context.fonts, request, UnitsOf(record.flags_a),
                                                   UnitValue{Given(record.position.width), 1},
                                                   UnitValue{Given(record.position.height), 1});
  // The window is laid out in logical pixels at the display's font DPI and
  // shown at its device scale: the surface's size and place are device pixels.
  const DeviceScale scale = context.display.Scale();
  auto metrics = layout->Measure(context.display.Dpi(), scale);
  if (!metrics) return std::unexpected(metrics.error());
  const Units& units = metrics->units;

  SurfaceOptions options;
  options.title = record.text;
  options.kind = SurfaceKind::Dialog;
  options.client = scale.Map(metrics->client);
  // A position needs both coordinates, converted from units, clamped and then mapped to device
  // pixels. Otherwise Center places the window; with neither, options.position is not set.
  if (windef::IsGiven(record.position.x) && windef::IsGiven(record.position.y)) {
    options.position = scale.Map(
        Point{Bounded(units.ToPixelsX(record.position.x)), Bounded(units.ToPixelsY(record.position.y))});
  } else if (record.flags_a & windef::WindowFlagsA::Center) {
    // Centred on one monitor (the primary), never across the seam of two.
    const Rect work_area = context.display.WorkArea(std::nullopt);
    // The centred corner is then held inside the work area, so a window larger than it is not
    // pushed off its top left.
    options.position = KeptInside(work_area.CentredCorner(options.client), options.client, work_area);
  }
  // FIXME: the frame styles of flags B other than a fixed dialog frame (a
  // sizable frame, no frame) are shown as the fixed dialog frame.

  auto window = std::make_unique<Window>(context.display, context.modules, context.pictures, context.sink,
                                         CancelAction::CloseRequest);
  window->SetUnits(units);
  // Units are set first, so the window has them from the start. A failed Create returns, and the
  // window and anything it made are destroyed with the pointer.
  if (auto created = window->Create(options, context.largest_allocation); !created) {
    return std::unexpected(created.error());
  }
  ControlFactory factory(*window, context, request, color, *metrics);
  for (const windef::Control& control : record.controls) {
    // The first control that fails ends the build, and the partly built window is discarded.
    if (auto built = factory.Build(control); !built) return std::unexpected(built.error());
  }
  // The layout is set once every control exists, since laying the window out again expects one
  // place per control.
  window->SetLayout(std::move(layout));
  window->FocusFirst();
  window->ShowProgramIconAfterFirstFrame();
  return window;
}

}  // namespace runtime
