// The message box's layout.
#include "runtime/window/MessageBox.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "runtime/events/EventNumber.h"
#include "runtime/window/Button.h"
#include "runtime/window/StringControl.h"

namespace runtime {
namespace {

constexpr int kTextNumber = 1;
constexpr int kOkNumber = 2;
constexpr std::string_view kOkText = "OK";
// Sizes at 96 DPI; they scale with the display's DPI.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 11;
constexpr int kMinimumWidth = 180;

// This rounds halves up. For example, kButtonHeight 26 at 120 DPI gives (3120 + 48) / 96 = 33,
// where the exact value would be 32.5.
int Scaled(int pixels, int dpi) { return (pixels * dpi + kDefaultDpi / 2) / kDefaultDpi; }

// The box at a font DPI, drawn at a scale: its font at the paint DPI, its
// logical client size, the text's and the button's rectangles.
struct BoxLayout {
  std::shared_ptr<const Font> font;
  // This is null when the scale is 1, because there the paint font is the layout font.
  std::shared_ptr<const Font> layout_font;  // at the font DPI, at a scale other than 1
  Size client;
  Rect text;
  Rect button;
};

// The text is measured in the font at the font DPI, and only `paint_font` is for drawing. The
// width is the largest of the minimum, the text plus margins and the button plus margins. The
// button sits in the bottom-right corner: a margin to its right and the gap below it. At 96 DPI
// with text 300 wide, the width is max(180, 324, 112) = 324 and the button's left is 324 - 12 - 88
// = 224.
std::expected<BoxLayout, RuntimeError> LayBox(Fonts& fonts, std::string_view text, int dpi, DeviceScale scale) {
  const FontRequest request{.face = std::string(kDefaultFontFace), .points = kDefaultFontPoints};
  auto font = fonts.Open(request, dpi);
  if (!font) return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, font.error()));
  // At scale 1 the one font both measures and paints, so no second open is made.
  auto paint_font = scale.IsOne() ? font : fonts.Open(request, scale.DeviceDpi(dpi));
  if (!paint_font) return std::unexpected(MakeError(ErrorNumber::SystemResourcesExceeded, {}, paint_font.error()));
  const int margin = Scaled(kMargin, dpi);
  const Size button{Scaled(kButtonWidth, dpi), Scaled(kButtonHeight, dpi)};
  const int gap = Scaled(kButtonGap, dpi);
  const Size text_size{(*font)->TextWidth(text), (*font)->Height()};
  const Size client{std::max({Scaled(kMinimumWidth, dpi), text_size.width + 2 * margin, button.width + 2 * margin}),
                    margin + text_size.height + margin + button.height + gap};
  return BoxLayout{*paint_font, scale.IsOne() ? nullptr : *font, client,
                   {margin, margin, text_size.width, text_size.height},
                   {client.width - margin - button.width, client.height - gap - button.height, button.width,
                    button.height}};
}

// The box laid out again at another DPI: the same code as when it opened.
class MessageBoxLayout final : public WindowLayout {
 public:
  MessageBoxLayout(Fonts& fonts, std::string text) : fonts_(fonts), text_(std::move(text)) {}

  // The controls are returned in the order Open adds them, the text first and then the button.
  // Units are left default because no place here is given in a window's units.
  std::expected<LaidOutWindow, RuntimeError> Lay(const Window&, int dpi, DeviceScale scale) const override {
    auto box = LayBox(fonts_, text_, dpi, scale);
    if (!box) return std::unexpected(box.error());
    return LaidOutWindow{box->client, Units(),
                         {{box->font, box->layout_font, box->text}, {box->font, box->layout_font, box->button}}};
  }

 private:
  Fonts& fonts_;
  std::string text_;
};

}  // namespace

MessageBox::MessageBox(Display& display, Fonts& fonts, Pictures& pictures, const ModuleList& modules)
    : display_(display), fonts_(fonts), pictures_(pictures), modules_(modules) {}

Point MessageBox::Place(Size client, SurfaceId owner) const {
  // Centred over the owner where it is now, and kept inside the owner's
  // monitor; without an owner the box goes where a window would.
  const std::optional<Rect> owner_area = owner != 0 ? display_.SurfaceArea(owner) : std::nullopt;
  // This also covers an owner whose area the display cannot give.
  if (!owner_area) {
    const Rect work_area = display_.WorkArea(std::nullopt);
    return KeptInside(work_area.CentredCorner(client), client, work_area);
  }
  // The box is kept inside the work area of the monitor under the owner's centre.
  const Rect work_area = display_.WorkArea(owner_area->Centre());
  return KeptInside(owner_area->CentredCorner(client), client, work_area);
}

std::expected<void, RuntimeError> MessageBox::Open(std::string_view text, std::string_view caption,
                                                   SurfaceId owner) {
  // The box is laid out in logical pixels at the display's DPI. Its device size is both the
  // surface's size and what Place centres.
  const DeviceScale scale = display_.Scale();
  auto box = LayBox(fonts_, text, display_.Dpi(), scale);
  if (!box) return std::unexpected(box.error());
  const Size device = scale.Map(box->client);

  // Of the events the window posts, only Accepted from the OK button is acted on; it ends the
  // box's loop through Dismissed.
  window_ = std::make_unique<Window>(
      display_, modules_, pictures_,
      [this](int event, int control) {
        if (event == Event::Accepted && control == kOkNumber) dismissed_ = true;
      },
      CancelAction::Ignore);
  SurfaceOptions options{std::string(caption), device, Place(device, owner), SurfaceKind::MessageBox, owner};
  if (auto created = window_->Create(options); !created) return std::unexpected(created.error());

  auto label = std::make_unique<StringControl>(*window_, kTextNumber);
  // The controls paint in the font at the paint DPI and lay out in `layout_font`, which is null at
  // scale 1.
  label->SetFont(box->font, kWindowText, box->layout_font);
  label->SetText(text);
  label->SetBounds(box->text);
  window_->Add(std::move(label));

  auto ok = std::make_unique<Button>(*window_, kOkNumber, 0);
  ok->SetFont(box->font, kWindowText, box->layout_font);
  ok->SetText(kOkText);
  ok->SetBounds(box->button);
  // Add hands back the control it now owns, which is the Button just made.
  Button& ok_button = static_cast<Button&>(window_->Add(std::move(ok)));
  window_->SetDefaultButton(&ok_button);
  // The layout keeps its own copy of the text because `text` is only a view. It relays the box
  // with LayBox, so a DPI change gives the same pixels as opening.
  window_->SetLayout(std::make_unique<MessageBoxLayout>(fonts_, std::string(text)));
  window_->FocusFirst();
  return {};
}

}  // namespace runtime
