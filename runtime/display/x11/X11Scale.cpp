// The font DPI and device scale an X11 desktop asks for.
#include "runtime/display/x11/X11Scale.h"

#include <cstdlib>

namespace runtime::x11 {
namespace {

// A whole scale as GTK reads GDK_SCALE and the manager gives its factor.
std::optional<DeviceScale> WholeScale(long long value) {
  // Refuses values below 1 and above the largest whole number within kMaxDeviceScale (its per120
  // divided by kDenominator, rounded down).
  if (value < 1 || value > kMaxDeviceScale.per120 / DeviceScale::kDenominator) return std::nullopt;
  return DeviceScale::Whole(static_cast<int>(value));
}

std::string Range() { return ToString(kMinDeviceScale) + " to " + ToString(kMaxDeviceScale); }

}  // namespace

// Sources are tried in a fixed order, and each refusal adds a line to `refusals`.
ChosenScale ChooseScale(const ScaleSources& sources) {
  ChosenScale chosen;
  // The desktop's own factor, which its Xft/DPI includes.
  std::optional<DeviceScale> desktop;
  // The desktop factor is read before anything else, because the Xft/DPI division needs it even
  // when an environment variable picks the scale.
  if (sources.xsettings && sources.xsettings->window_scaling_factor) {
    desktop = WholeScale(*sources.xsettings->window_scaling_factor);
    if (!desktop) {
      chosen.refusals.push_back("the desktop's window scaling factor " +
                                std::to_string(*sources.xsettings->window_scaling_factor) + " is outside " + Range() +
                                "; it is ignored");
    }
  }

  chosen.dpi = kDefaultDpi;
  bool dpi_from_settings = false;
  if (sources.xsettings && sources.xsettings->xft_dpi_1024) {
    // For example, 196608 / 1024 = 192, divided by a factor of 2 gives 96. With no valid factor, a
    // default DeviceScale's factor is used.
    const double dpi = *sources.xsettings->xft_dpi_1024 / 1024.0 / desktop.value_or(DeviceScale{}).Factor();
    if (dpi >= 1 && dpi <= kMaxDpi) {
      // Adding 0.5 before truncating rounds a positive value: 95.6 becomes 96.
      chosen.dpi = static_cast<int>(dpi + 0.5);  // to the nearest
      dpi_from_settings = true;
    } else {
      chosen.refusals.push_back("the desktop's Xft/DPI " + std::to_string(*sources.xsettings->xft_dpi_1024) +
                                " (in 1024ths) is outside 1 to " + std::to_string(kMaxDpi) + " DPI; it is ignored");
    }
  }
  // The resource is used only when the settings gave no valid DPI, and its value is not
  // range-checked.
  if (!dpi_from_settings && sources.xft_dpi_resource) chosen.dpi = *sources.xft_dpi_resource;

  // Each candidate scale is checked against the final font DPI chosen above.
  auto fits = [&](DeviceScale scale, const std::string& what) {
    if (scale.DeviceDpi(chosen.dpi) <= kMaxDpi) return true;
    chosen.refusals.push_back(what + " " + ToString(scale) + " with a font DPI of " + std::to_string(chosen.dpi) +
                              " passes " + std::to_string(kMaxDpi) + " DPI; it is ignored");
    return false;
  };
  // An accepted source returns at once, so later sources are not read and add no refusal lines.
  if (sources.quindle_scale) {
    auto scale = ParseDeviceScale(*sources.quindle_scale);
    if (!scale) {
      chosen.refusals.push_back("QUINDLE_SCALE: " + scale.error() + "; it is ignored");
    } else if (fits(*scale, "QUINDLE_SCALE")) {
      chosen.scale = *scale;
      return chosen;
    }
  }
  if (sources.gdk_scale) {
    const std::string& text = *sources.gdk_scale;
    char* end = nullptr;
    // For empty text, `end` stays null and the value is refused. "2x" leaves `end` on 'x' and is
    // refused; "2" is accepted.
    const long long value = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    std::optional<DeviceScale> scale = end && *end == '\0' ? WholeScale(value) : std::nullopt;
    if (!scale) {
      chosen.refusals.push_back("GDK_SCALE: \"" + text + "\" is not a whole number from 1 to " +
                                ToString(kMaxDeviceScale) + "; it is ignored");
    } else if (fits(*scale, "GDK_SCALE")) {
      chosen.scale = *scale;
      return chosen;
    }
  }
  // A desktop factor that does not fit leaves the default scale.
  if (desktop && fits(*desktop, "the desktop's window scaling factor")) chosen.scale = *desktop;
  return chosen;
}

}  // namespace runtime::x11
