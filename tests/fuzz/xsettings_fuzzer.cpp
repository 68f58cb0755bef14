// Feeds arbitrary bytes to the XSETTINGS reader as a manager's property, and
// what it reads to the scale chooser, which must keep within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/display/x11/X11Scale.h"
#include "runtime/display/x11/XSettings.h"
#include "runtime/paint/Dpi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto settings = runtime::x11::ParseXSettings(std::as_bytes(std::span(data, size)));
  if (!settings) return 0;
  const runtime::x11::ChosenScale chosen = runtime::x11::ChooseScale({.xsettings = *settings});
  if (chosen.dpi < 1 || chosen.dpi > runtime::kMaxDpi) std::abort();
  if (chosen.scale.per120 < runtime::kMinDeviceScale.per120 || chosen.scale.per120 > runtime::kMaxDeviceScale.per120) {
    std::abort();
  }
  if (chosen.scale.DeviceDpi(chosen.dpi) > runtime::kMaxDpi) std::abort();
  return 0;
}
