// Writes a picture of the program window, drawn on the headless display: screenshot [--switch-on] [--scale S] FILE.png.
//
// Runs the window procedure as the program does, waits for its first frame
// and writes what the window shows as an RGBA PNG, drawn at the device scale
// S (1 unless given; "2", "1.5", as QUINDLE_SCALE takes it); with --switch-on it first
// clicks the switch and dismisses the message box that follows. Then it types
// Escape so that the program ends as it would for a person.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Quindle.h"
#include "app/ProgramResources.h"
#include "tests/support/HeadlessRuntime.h"
#include "tools/PngFile.h"

namespace {

struct Options {
  bool switch_on = false;
  runtime::DeviceScale scale;
  std::string output;
};

bool ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--switch-on") == 0) {
      options.switch_on = true;
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      auto scale = runtime::ParseDeviceScale(argv[++i]);
      if (!scale) {
        std::fprintf(stderr, "screenshot: the scale %s\n", scale.error().c_str());
        return false;
      }
      options.scale = *scale;
    } else if (argv[i][0] == '-' || !options.output.empty()) {
      return false;
    } else {
      options.output = argv[i];
    }
  }
  return !options.output.empty();
}

// The switch is the region the program laid over a check box.
const runtime::Control* SwitchRegion(testing_support::HeadlessRuntime& runtime) {
  for (const auto& control : runtime.ProgramWindow().Controls()) {
    if (control->Kind() == runtime::ControlKind::Region) return control.get();
  }
  return nullptr;
}

bool WritePng(const std::string& path, const runtime::Bitmap& frame) {
  if (auto written = tools::WritePngFile(path, frame); !written) {
    std::fprintf(stderr, "%s: %s\n", "screenshot", written.error().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::fprintf(stderr, "usage: screenshot [--switch-on] [--scale S] FILE.png\n");
    return 2;
  }

  testing_support::HeadlessRuntime runtime(ProgramResources(), {3840, 2160}, runtime::kDefaultDpi, {}, options.scale);
  std::string failure;
  bool written = false;
  auto write_and_close = [&] {
    written = WritePng(options.output, runtime.ProgramFrame());
    runtime.PressKey(runtime::Key::Escape);
  };
  if (options.switch_on) {
    runtime.Then([&] {
      if (const runtime::Control* region = SwitchRegion(runtime)) {
        runtime.ClickAt(region->DeviceBounds().Centre());
      } else {
        failure = "the window has no switch";
      }
    });
    runtime.Then([&] {
      if (runtime.MessageSurface() == 0) {
        failure = "a click on the switch showed no message box";
        return;
      }
      runtime.PressKeyOnMessage(runtime::Key::Enter);
    });
  }
  runtime.Then(write_and_close);
  runtime.Run(Quindle);

  for (const runtime::RuntimeError& error : runtime.Errors()) {
    std::fprintf(stderr, "screenshot: run-time error %d: %s\n", static_cast<int>(error.number), error.text.c_str());
  }
  if (!failure.empty()) std::fprintf(stderr, "screenshot: %s\n", failure.c_str());
  return written && failure.empty() && runtime.Errors().empty() ? 0 : 1;
}
