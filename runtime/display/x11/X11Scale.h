// Which font DPI and device scale an X11 desktop asks for: the policy, apart from the X calls that read its sources.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/display/x11/XSettings.h"
#include "runtime/paint/DeviceScale.h"
#include "runtime/paint/Dpi.h"

namespace runtime::x11 {

// What the desktop and the environment say.
struct ScaleSources {
  std::optional<std::string> quindle_scale = std::nullopt;  // $QUINDLE_SCALE: a whole or fractional scale ("1.5")
  std::optional<std::string> gdk_scale = std::nullopt;      // $GDK_SCALE: a whole scale
  std::optional<DesktopSettings> xsettings = std::nullopt;  // the XSETTINGS manager's, while there is one
  std::optional<int> xft_dpi_resource = std::nullopt;       // Xft.dpi from the X resources
};

struct ChosenScale {
  int dpi = kDefaultDpi;
  DeviceScale scale;
  // A line for standard error for each value that was refused.
  std::vector<std::string> refusals;
};

// The device scale: QUINDLE_SCALE when it is set and valid, else GDK_SCALE
// when it is set and valid, else the XSETTINGS manager's
// Gdk/WindowScalingFactor when it gives a valid one, else 1. A value that is
// no number, not whole where it must be, or outside kMinDeviceScale ..
// kMaxDeviceScale is refused, with a line saying so, and the next source
// decides.
//
// The font DPI for one logical pixel: the manager's Xft/DPI (in 1024ths)
// divided by its own Gdk/WindowScalingFactor (1 when it gives none or an
// invalid one), rounded to the nearest: a desktop at 200% gives Xft/DPI 192
// and a factor of 2, a font DPI of 96 and, unless overridden, a scale of 2.
// Without a valid Xft/DPI from the manager, Xft.dpi from the X resources,
// as it stands: the font resolution, not divided by any scale. Else 96.
// An Xft/DPI whose DPI is below 1 or above kMaxDpi is refused.
//
// A scale that would take the font DPI times the scale past kMaxDpi is
// refused too (the fonts could not be had), and the next source decides.
ChosenScale ChooseScale(const ScaleSources& sources);

}  // namespace runtime::x11
