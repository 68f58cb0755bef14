// What the desktop test expects to see: the program driven on the headless display through the same steps.
//
// desktop_reference DIRECTORY [SCALE] writes DIRECTORY/layout.sh (the control
// centres and the switch's rectangle, in client device pixels, as shell
// variables), with the window drawn at the device scale SCALE (1 unless given)
// and the frames the screen should show, as binary PPM files:
//   window-start.ppm  the program window before any input
//   message-2.ppm     the message box after a click on check box 4
//   message-1.ppm     the message box after a click on the switch
//   window-on.ppm     the program window once that box is dismissed
// and, for the Wayland tests, the top of the frame (border and title bar)
// that the Wayland display draws itself at scale 1, active and inactive:
//   title-window-active.ppm, title-window-inactive.ppm   around the window
//   title-box-active.ppm, title-box-inactive.ppm         around the message box
// The steps are the desktop test's: click box 4, Enter on the box, click the
// switch, Enter on the box, click Close. The screen and DPI are Xvfb's.
#include <cstdio>
#include <fstream>
#include <string>

#include "resources/ProgramControls.h"
#include "app/Quindle.h"
#include "app/ProgramResources.h"
#include "runtime/Runtime.h"
#include "runtime/display/wayland/TitleBarLayout.h"
#include "runtime/paint/Color.h"
#include "runtime/paint/Fonts.h"
#include "runtime/paint/DialogFramePainter.h"
#include "tests/support/HeadlessRuntime.h"

namespace {

using testing_support::HeadlessRuntime;

constexpr runtime::Size kScreen{1280, 800};
using windef::kCloseControl;
using windef::kByVariable2Control;

bool WritePpm(const std::string& path, const runtime::Bitmap& frame) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << frame.Width() << ' ' << frame.Height() << "\n255\n";
  for (const runtime::Rgba& pixel : frame.Pixels()) {
    const char rgb[3] = {static_cast<char>(pixel.r), static_cast<char>(pixel.g), static_cast<char>(pixel.b)};
    out.write(rgb, sizeof rgb);
  }
  return static_cast<bool>(out);
}

// The border and title bar above a surface's client area, as the Wayland
// display paints them at scale 1, in both states.
bool WriteTitleBars(const std::string& directory, const std::string& name,
                    const runtime::HeadlessDisplay::SurfaceRecord& surface) {
  runtime::Fonts fonts(std::nullopt);
  runtime::DialogFramePainter painter(fonts);
  const runtime::wayland::FrameLayout layout =
      runtime::wayland::LayOutFrame(surface.frame.GetSize(), runtime::wayland::kScaleDenominator, false);
  const runtime::Size size = layout.geometry.buffer;
  bool written = true;
  for (const auto& [state, suffix] : {std::pair{runtime::FrameState::Active, "active"},
                                      std::pair{runtime::FrameState::Inactive, "inactive"}}) {
    auto frame = runtime::Bitmap::Allocate(size.width, size.height, runtime::kWindowFace);
    auto top = runtime::Bitmap::Allocate(size.width, layout.title_bar.y + layout.title_bar.height);
    if (!frame || !top) return false;
    painter.PaintFrame(*frame, layout.title_bar, surface.options.title, state, runtime::kDefaultDpi);
    for (int y = 0; y < top->Height(); ++y) {
      for (int x = 0; x < top->Width(); ++x) top->At(x, y) = frame->At(x, y);
    }
    written = WritePpm(directory + "/title-" + name + "-" + suffix + ".ppm", *top) && written;
  }
  return written;
}

runtime::Rect SwitchRegion(testing_support::HeadlessRuntime& driver) {
  for (const auto& control : driver.ProgramWindow().Controls()) {
    if (control->Kind() == runtime::ControlKind::Region) return control->DeviceBounds();
  }
  return {};
}

void PutCentre(std::ofstream& out, const std::string& name, runtime::Rect rect) {
  const runtime::Point centre = rect.Centre();
  out << name << "_x=" << centre.x << '\n' << name << "_y=" << centre.y << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  std::expected<runtime::DeviceScale, std::string> scale = runtime::DeviceScale{};
  if (argc == 3) scale = runtime::ParseDeviceScale(argv[2]);
  if ((argc != 2 && argc != 3) || !scale) {
    std::fprintf(stderr, "usage: desktop_reference DIRECTORY [SCALE]\n");
    return 2;
  }
  const std::string directory = argv[1];
  bool written = true;
  std::string messages[2];

  HeadlessRuntime driver(ProgramResources(), kScreen, runtime::kDefaultDpi, {}, *scale);
  driver.Then([&] {
    const runtime::Rect region = SwitchRegion(driver);
    std::ofstream layout(directory + "/layout.sh");
    const runtime::Size client = driver.ProgramWindow().ClientSize();
    layout << "window_w=" << client.width << "\nwindow_h=" << client.height << '\n';
    PutCentre(layout, "close", driver.Control(kCloseControl).DeviceBounds());
    PutCentre(layout, "box2", driver.Control(kByVariable2Control).DeviceBounds());
    PutCentre(layout, "switch", region);
    layout << "switch_left=" << region.x << "\nswitch_top=" << region.y << "\nswitch_w=" << region.width
           << "\nswitch_h=" << region.height << '\n';
    written = written && static_cast<bool>(layout) && !region.IsEmpty();
    written = WritePpm(directory + "/window-start.ppm", driver.ProgramFrame()) && written;
    written = WriteTitleBars(directory, "window", *driver.Display().Surface(driver.ProgramSurface())) && written;
    driver.ClickControl(kByVariable2Control);
  });
  driver.Then([&] {
    messages[0] = driver.MessageText();
    written = WriteTitleBars(directory, "box", *driver.Display().Surface(driver.MessageSurface())) && written;
    written = WritePpm(directory + "/message-2.ppm", driver.Display().Surface(driver.MessageSurface())->frame) &&
              written;
    driver.PressKeyOnMessage(runtime::Key::Enter);
  });
  driver.Then([&] { driver.ClickAt(SwitchRegion(driver).Centre()); });
  driver.Then([&] {
    messages[1] = driver.MessageText();
    written = WritePpm(directory + "/message-1.ppm", driver.Display().Surface(driver.MessageSurface())->frame) &&
              written;
    driver.PressKeyOnMessage(runtime::Key::Enter);
  });
  driver.Then([&] {
    written = WritePpm(directory + "/window-on.ppm", driver.ProgramFrame()) && written;
    driver.ClickControl(kCloseControl);
  });
  driver.Run(Quindle);

  // The references are only worth comparing with if the headless run itself went as the test expects.
  if (!driver.Finished() || messages[0] != "Variable 2 = 1" || messages[1] != "Variable 1 = 1") {
    std::fprintf(stderr, "the headless run went wrong: messages \"%s\", \"%s\"%s\n", messages[0].c_str(),
                 messages[1].c_str(), driver.Finished() ? "" : ", the program did not end by itself");
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "could not write the references into %s\n", directory.c_str());
    return 1;
  }
  return 0;
}
