// The headless display: a screen in memory, for tests and tools.
//
// Implements: a fixed screen size, font DPI and device scale (set when it is
// made), monitors (one, the whole screen, unless a test sets others),
// surfaces kept with their options, their place on the screen and the frame
// last presented on them, input queued by the caller, a surface's DPI or
// scale changed by the caller (as a setting or an output of another scale
// would) and followed by its window. For tests and tools on top: every surface's frame and the list
// of presented rectangles, a count of presents, an idle handler that feeds
// input when the queue runs dry, and a way to make the next CreateSurface fail.
// Does not implement: a window manager (surfaces do not move, stack or get
// frames; a test may move one), focus, or input of its own.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/display/Display.h"
#include "runtime/display/Monitors.h"

namespace runtime {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(Size screen = {1920, 1080}, int dpi = kDefaultDpi, DeviceScale scale = {});

  SurfaceId CreateSurface(const SurfaceOptions& options) override;
  void DestroySurface(SurfaceId surface) override;
  void Present(SurfaceId surface, const Bitmap& frame, Rect area) override;
  // The surface takes the new client size; it shows nothing until the next present.
  void SetSurfaceScale(SurfaceId surface, int dpi, DeviceScale scale, Size client) override;
  void SetSurfaceIcon(SurfaceId surface, const Bitmap& icon) override;
  int ConnectionFd() const override { return -1; }
  std::optional<InputEvent> NextInput() override;
  bool Idle() override;
  std::optional<std::string> Lost() const override { return std::nullopt; }
  Point SurfaceOrigin(SurfaceId surface) const override;
  Size ScreenSize() const override { return screen_; }
  int Dpi() const override { return dpi_; }
  DeviceScale Scale() const override { return scale_; }
  Rect WorkArea(std::optional<Point> near) const override;
  // A surface made without a position lies at the screen's top left corner.
  std::optional<Rect> SurfaceArea(SurfaceId surface) const override;

  // Replaces the monitors; none leaves the whole screen as the only one.
  void SetMonitors(std::vector<Monitor> monitors);
  // Moves a surface's client area, as a user dragging it would.
  void MoveSurface(SurfaceId surface, Point to);

  void QueueInput(InputEvent event);
  void Click(SurfaceId surface, Point at);  // MouseMove, MouseDown, MouseUp at `at`
  // A whole keystroke: KeyDown, then KeyUp.
  void PressKey(SurfaceId surface, Key key, bool shift = false, std::string text = {});
  // Half a keystroke: the key goes down (again, as auto-repeat, when `repeat`) or up.
  void KeyDown(SurfaceId surface, Key key, bool repeat = false);
  void KeyUp(SurfaceId surface, Key key);
  // Queues a ScaleChanged: the surface should now be laid out at the font
  // DPI `dpi`, at the scale it has; or drawn at `scale`, at the DPI it has.
  void ChangeDpi(SurfaceId surface, int dpi);
  void ChangeScale(SurfaceId surface, DeviceScale scale);

  // Called when the runtime is about to wait and no input is queued; it may
  // queue input. If it queues none (or there is no handler), the display has
  // run out for good: it delivers nothing more and RanOutOfInput() is true.
  // With nothing else that
  // could wake it, the runtime takes that as the display gone, which keeps a
  // test from hanging.
  void SetIdleHandler(std::function<void()> handler);
  bool RanOutOfInput() const { return ran_out_; }

  struct SurfaceRecord {
    SurfaceOptions options;
    Bitmap frame;                // what the screen shows: the parts presented so far (empty when frames are discarded)
    std::vector<Rect> presented;  // each presented area, clipped to the surface
    int dpi = kDefaultDpi;        // what its window is laid out at: the screen's, until SetSurfaceScale
    DeviceScale scale;            // what its window is drawn at: the screen's, until SetSurfaceScale
    std::optional<Bitmap> icon;   // from SetSurfaceIcon
    int presents_before_icon = 0;  // how many times the surface had been presented when it got its icon
    bool destroyed = false;
  };
  const SurfaceRecord* Surface(SurfaceId id) const;  // also for destroyed ones; null if never made
  std::vector<SurfaceId> LiveSurfaces() const;       // in creation order
  int PresentCount() const { return present_count_; }
  void FailNextCreate() { fail_next_create_ = true; }
  // From now on surfaces keep no pixels: a present is counted and its area
  // recorded, nothing copied. For fuzzers and benchmarks, which never look at
  // the screen, and for whom copying every frame was a large part of a run.
  void DiscardFrames() { keep_frames_ = false; }

 private:
  SurfaceRecord* Find(SurfaceId id);
  // Queues a ScaleChanged: the surface should now be drawn at `dpi` and `scale`.
  void QueueScaleChange(SurfaceId surface, int dpi, DeviceScale scale);

  Size screen_;
  int dpi_;
  DeviceScale scale_;
  std::vector<Monitor> monitors_;
  std::vector<SurfaceRecord> surfaces_;  // surface id - 1
  std::deque<InputEvent> input_;
  std::function<void()> idle_handler_;
  bool ran_out_ = false;
  bool fail_next_create_ = false;
  bool keep_frames_ = true;
  int present_count_ = 0;
};

}  // namespace runtime
