// Start-up time: the program from its start to its first frame on the X server (or the compositor), then closed.
//
// startup_bench [--libraries]
//
// Runs the window procedure as the program does, on the X display of
// $DISPLAY (built as startup_bench_wayland: on the Wayland compositor of
// $WAYLAND_DISPLAY), through a display that passes everything on and, right
// after the first frame of the program window has been presented and the
// server has carried it out (a round trip), notes the time and hands the
// program a close request, so that it ends as it would for the window
// manager's close.
// Prints, in milliseconds:
//   main_to_frame      from the entry of main (CLOCK_MONOTONIC) to that frame
//   total              from the entry of main until the program has ended
//   cpu_to_frame       the processor time (user and system) this process had
//                      used by that frame, which a loaded machine disturbs
//                      less than the times above
// and peak_rss_kb, this process's peak resident set size; with --libraries
// also libraries_mapped, the shared libraries (besides the dynamic loader)
// mapped at that frame, read from /proc after the frame's times are taken
// (reading it is not part of a start, and would be counted in the whole
// process's time that bench/startup.sh takes). bench/startup.sh times the whole process from outside
// (startup_run), exec and the dynamic loader included.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Quindle.h"
#include "app/ProgramResources.h"
#ifdef QUINDLE_BENCH_WAYLAND
#include "runtime/display/wayland/WaylandDisplay.h"
#else
#include "runtime/display/x11/X11Display.h"
#endif
#include "runtime/system/Program.h"

namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The shared libraries this process has mapped, the dynamic loader aside.
// Read with stdio, as the program has no C++ streams: linking them here would
// make the bench start unlike the program.
int LibrariesMapped() {
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return 0;
  std::vector<std::string> libraries;
  char line[4096];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    std::string_view text(line);
    if (text.ends_with('\n')) text.remove_suffix(1);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string_view path = text.substr(slash);
    if (path.find(".so") != std::string_view::npos && path.find("/ld-linux") == std::string_view::npos) {
      libraries.emplace_back(path);
    }
  }
  std::fclose(maps);
  std::ranges::sort(libraries);
  const auto repeats = std::ranges::unique(libraries);  // a library has a mapping for each of its parts
  return static_cast<int>(libraries.size() - repeats.size());
}

struct FrameTimes {
  bool count_libraries = false;
  double monotonic = 0;  // 0 until the first frame
  double cpu = 0;
  int libraries = 0;
};

// Passes everything to the X11 display, so that the program does all it does
// at a real start (placing its window asks for the monitors and the work area);
// closes the program window after its first frame.
class CloseAfterFirstFrame final : public runtime::Display {
 public:
  CloseAfterFirstFrame(std::unique_ptr<runtime::Display> display, FrameTimes& times)
      : display_(std::move(display)), times_(times) {}

  runtime::SurfaceId CreateSurface(const runtime::SurfaceOptions& options) override {
    const runtime::SurfaceId id = display_->CreateSurface(options);
    if (options.kind == runtime::SurfaceKind::Dialog && program_window_ == 0) program_window_ = id;
    return id;
  }
  void DestroySurface(runtime::SurfaceId surface) override { display_->DestroySurface(surface); }
  void SetSurfaceScale(runtime::SurfaceId surface, int dpi, runtime::DeviceScale scale, runtime::Size client) override {
    display_->SetSurfaceScale(surface, dpi, scale, client);
  }
  void SetSurfaceIcon(runtime::SurfaceId surface, const runtime::Bitmap& icon) override {
    display_->SetSurfaceIcon(surface, icon);
  }
  void Present(runtime::SurfaceId surface, const runtime::Bitmap& frame, runtime::Rect area) override {
    display_->Present(surface, frame, area);
    if (surface != program_window_ || times_.monotonic != 0) return;
#ifdef QUINDLE_BENCH_WAYLAND
    runtime::SyncWaylandDisplay(*display_);
#else
    runtime::SyncX11Display(*display_);
#endif
    times_.monotonic = Seconds(CLOCK_MONOTONIC);
    times_.cpu = CpuSeconds();
    if (times_.count_libraries) times_.libraries = LibrariesMapped();
    close_pending_ = true;
  }
  int ConnectionFd() const override { return display_->ConnectionFd(); }
  bool Idle() override { return close_pending_ || display_->Idle(); }
  std::optional<std::string> Lost() const override { return display_->Lost(); }
  std::optional<runtime::InputEvent> NextInput() override {
    if (close_pending_) {
      close_pending_ = false;
      runtime::InputEvent close;
      close.type = runtime::InputEvent::Type::CloseRequest;
      close.surface = program_window_;
      return close;
    }
    return display_->NextInput();
  }
  std::optional<std::chrono::steady_clock::time_point> NextWake() const override { return display_->NextWake(); }
  runtime::Point SurfaceOrigin(runtime::SurfaceId surface) const override { return display_->SurfaceOrigin(surface); }
  runtime::Size ScreenSize() const override { return display_->ScreenSize(); }
  int Dpi() const override { return display_->Dpi(); }
  runtime::DeviceScale Scale() const override { return display_->Scale(); }
  runtime::Rect WorkArea(std::optional<runtime::Point> near) const override { return display_->WorkArea(near); }
  std::optional<runtime::Rect> SurfaceArea(runtime::SurfaceId surface) const override {
    return display_->SurfaceArea(surface);
  }

 private:
  std::unique_ptr<runtime::Display> display_;
  FrameTimes& times_;
  runtime::SurfaceId program_window_ = 0;
  bool close_pending_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const double main_entry = Seconds(CLOCK_MONOTONIC);
  const bool count_libraries = argc == 2 && std::strcmp(argv[1], "--libraries") == 0;
  if (argc != 1 && !count_libraries) {
    std::fprintf(stderr, "usage: %s [--libraries]\n", argv[0]);
    return 2;
  }

  FrameTimes frame;
  frame.count_libraries = count_libraries;
#ifdef QUINDLE_BENCH_WAYLAND
  auto display = runtime::OpenWaylandDisplay();
#else
  auto display = runtime::OpenX11Display();
#endif
  if (display) display = std::make_unique<CloseAfterFirstFrame>(std::move(*display), frame);
  runtime::ModuleDescription module{"quindle", ProgramResources()};
  const int status = runtime::RunProgram(module, std::move(display), Quindle);
  const double ended = Seconds(CLOCK_MONOTONIC);
  if (status != 0) return status;
  if (frame.monotonic == 0) {
    std::fprintf(stderr, "startup_bench: the program ended without presenting a frame\n");
    return 1;
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("main_to_frame_ms %.3f\n", (frame.monotonic - main_entry) * 1e3);
  std::printf("total_ms %.3f\n", (ended - main_entry) * 1e3);
  std::printf("cpu_to_frame_ms %.3f\n", frame.cpu * 1e3);
  std::printf("peak_rss_kb %ld\n", usage.ru_maxrss);
  if (count_libraries) std::printf("libraries_mapped %d\n", frame.libraries);
  return 0;
}
