// Tests of the X11 display on a private Xvfb server: presenting, the window's hints, input, close.
#include "runtime/display/x11/X11Display.h"
#include "runtime/display/x11/X11Placement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/display/x11/X11Probe.h"
#include "tests/support/Xvfb.h"
#include "runtime/error/ErrorReport.h"

namespace runtime {
namespace {

using test::Installed;
using test::Xvfb;
using test::XvfbInstalled;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kEventTimeout = 5s;

constexpr Size kScreen{320, 240};

// A part of the screen of the X server `name`, read by an independent client
// (ImageMagick's import) as 8-bit channels; opaque.
std::optional<Bitmap> ScreenArea(const std::string& name, Rect area) {
  const std::string command = "timeout 10 import -display " + name + " -window root -depth 8 -crop " +
                              std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                              std::to_string(area.x) + "+" + std::to_string(area.y) + " ppm:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string ppm;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ppm.append(buffer, n);
  pclose(pipe);
  // A binary PPM with 8-bit samples ends in its pixels' three bytes each, row by row.
  const std::size_t bytes = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 3;
  if (!ppm.starts_with("P6") || ppm.find("\n255\n") == std::string::npos || ppm.size() <= bytes) {
    return std::nullopt;
  }
  Bitmap pixels(area.width, area.height);
  const char* sample = ppm.data() + ppm.size() - bytes;
  for (Rgba& pixel : pixels.Pixels()) {
    pixel = {static_cast<std::uint8_t>(sample[0]), static_cast<std::uint8_t>(sample[1]),
             static_cast<std::uint8_t>(sample[2]), 255};
    sample += 3;
  }
  return pixels;
}

class X11DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<Xvfb>(kScreen);
    ASSERT_FALSE(server_->Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server_->Name().c_str(), 1);
    auto display = OpenX11Display();
    ASSERT_TRUE(display) << display.error();
    display_ = std::move(*display);
  }
  void TearDown() override {
    display_.reset();  // the connection goes before the server
    server_.reset();
  }

  // Polls the display until `wanted` accepts an event or the time runs out.
  std::optional<InputEvent> WaitFor(const std::function<bool(const InputEvent&)>& wanted) {
    const auto deadline = Clock::now() + kEventTimeout;
    while (Clock::now() < deadline) {
      while (auto event = display_->NextInput()) {
        if (wanted(*event)) return event;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  // The screen's pixel at `at`, read by an independent client (ImageMagick's import).
  std::optional<Rgba> ScreenPixel(Point at) {
    auto pixel = ScreenArea(server_->Name(), {at.x, at.y, 1, 1});
    if (!pixel) return std::nullopt;
    return pixel->At(0, 0);
  }

  // Waits until every pixel shows its colour (the server draws our requests
  // in its own time); empty then, else what a pixel showed instead.
  std::string ScreenMismatch(std::initializer_list<std::pair<Point, Rgba>> pixels) {
    std::string mismatch;
    const auto deadline = Clock::now() + kEventTimeout;
    while (Clock::now() < deadline) {
      mismatch.clear();
      for (auto [at, color] : pixels) {
        auto pixel = ScreenPixel(at);
        if (pixel && *pixel == color) continue;
        mismatch = "pixel " + std::to_string(at.x) + "," + std::to_string(at.y) + " is " +
                   (pixel ? std::to_string(pixel->r) + " " + std::to_string(pixel->g) + " " + std::to_string(pixel->b)
                          : std::string("unreadable"));
        break;
      }
      if (mismatch.empty()) return {};
      std::this_thread::sleep_for(50ms);
    }
    return mismatch;
  }

  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<Display> display_;
};

TEST(X11DisplayOpenTest, ANamedDisplayThatIsNotThereIsAnError) {
  const char* previous = std::getenv("DISPLAY");
  const std::string saved = previous ? previous : "";
  setenv("DISPLAY", ":64999", 1);
  auto display = OpenX11Display();
  ASSERT_FALSE(display);
  EXPECT_NE(display.error().find(":64999"), std::string::npos) << display.error();
  if (previous) setenv("DISPLAY", saved.c_str(), 1); else unsetenv("DISPLAY");
}

SurfaceOptions Options(std::string title, Size client, std::optional<Point> position = {}) {
  SurfaceOptions options;
  options.title = std::move(title);
  options.client = client;
  options.position = position;
  return options;
}

constexpr Rgba kFirst{0x12, 0x34, 0x56, 255};  // every channel different, so a swap shows
constexpr Rgba kSecond{0xC8, 0x64, 0x20, 255};

TEST_F(X11DisplayTest, ScreenFactsComeFromTheServer) {
  EXPECT_EQ(display_->ScreenSize(), kScreen);
  EXPECT_EQ(display_->Dpi(), kDefaultDpi);  // Xvfb sets no Xft.dpi resource
}

// Assistive technology is told where a window's client area is on the screen.
TEST_F(X11DisplayTest, TheServerSaysWhereASurfaceIs) {
  const SurfaceId surface = display_->CreateSurface(Options("Where", {40, 30}, Point{70, 90}));
  ASSERT_NE(surface, 0u);
  EXPECT_EQ(display_->SurfaceOrigin(surface), (Point{70, 90}));
  display_->DestroySurface(surface);
  EXPECT_EQ(display_->SurfaceOrigin(surface), (Point{0, 0})) << "a surface that has gone is nowhere";
}

TEST_F(X11DisplayTest, PresentedPixelsReachTheScreenAndOnlyTheAreaChanges) {
  const Point at{20, 30};
  const Size size{64, 48};
  const SurfaceId surface = display_->CreateSurface(Options("Presenting", size, at));
  ASSERT_NE(surface, 0u);
  display_->Present(surface, Bitmap(size.width, size.height, kFirst), {0, 0, size.width, size.height});
  EXPECT_EQ(ScreenMismatch({{{at.x, at.y}, kFirst},
                            {{at.x + size.width - 1, at.y + size.height - 1}, kFirst}}),
            "");

  const Rect part{8, 8, 16, 16};
  display_->Present(surface, Bitmap(size.width, size.height, kSecond), part);
  EXPECT_EQ(ScreenMismatch({{{at.x + part.x, at.y + part.y}, kSecond},
                            {{at.x + part.Right() - 1, at.y + part.Bottom() - 1}, kSecond},
                            {{at.x + part.Right(), at.y + part.Bottom()}, kFirst},
                            {{at.x + part.x - 1, at.y + part.y}, kFirst}}),
            "");
  display_->DestroySurface(surface);
}

// A frame whose neighbouring pixels all differ, in colours that every
// TrueColor depth shows exactly (each channel 0 or 255), with alphas that a
// visual without alpha must not show.
Bitmap Pattern(Size size, int shift) {
  Bitmap pattern(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const int colour = (x + 2 * y + shift) % 8;
      const auto on = [&](int bit) { return static_cast<std::uint8_t>(colour & bit ? 255 : 0); };
      pattern.At(x, y) = {on(4), on(2), on(1), static_cast<std::uint8_t>(x * 37 + y)};
    }
  }
  return pattern;
}

// Empty when the two are the same; else where the first pixel differs, and how.
std::string FirstDifference(const Bitmap& shown, const Bitmap& expected) {
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      const Rgba got = shown.At(x, y), want = expected.At(x, y);
      if (got == want) continue;
      return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.r) + " " +
             std::to_string(got.g) + " " + std::to_string(got.b) + ", want " + std::to_string(want.r) + " " +
             std::to_string(want.g) + " " + std::to_string(want.b);
    }
  }
  return {};
}

// The 24-bit visual takes a frame's rows as they are; the 16- and 30-bit
// ones get them converted (a strip at a time: the frame is two strips).
// The screen must show the same on all three, also where the presented area
// reaches past the frame's edges.
TEST(X11PresentTest, EveryDepthShowsTheFrameAsPainted) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  const Point at{20, 30};
  const Size size{200, 100};
  const Bitmap first = Pattern(size, 0), second = Pattern(size, 3);
  const Rect edges[] = {{-4, -3, 10, 9}, {size.width - 7, size.height - 5, 20, 20}};
  Bitmap expected = first;
  for (Rect edge : edges) {
    const Rect inside = edge.Intersected(expected.Bounds());
    for (int y = inside.y; y < inside.Bottom(); ++y) {
      for (int x = inside.x; x < inside.Right(); ++x) expected.At(x, y) = second.At(x, y);
    }
  }
  for (Rgba& pixel : expected.Pixels()) pixel.a = 255;

  for (const char* depth : {"24", "16", "30"}) {
    SCOPED_TRACE(std::string("depth ") + depth);
    // A second -screen 0 replaces the helper's 24-bit one.
    const std::string geometry = std::to_string(kScreen.width) + "x" + std::to_string(kScreen.height) + "x" + depth;
    Xvfb server(kScreen, {"-screen", "0", geometry});
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    auto display = OpenX11Display();
    ASSERT_TRUE(display) << display.error();
    const SurfaceId surface = (*display)->CreateSurface(Options("Depth", size, at));
    ASSERT_NE(surface, 0u);
    (*display)->Present(surface, first, first.Bounds());
    for (Rect edge : edges) (*display)->Present(surface, second, edge);

    std::string difference = "unreadable";
    for (const auto deadline = Clock::now() + kEventTimeout; Clock::now() < deadline;) {
      const auto shown = ScreenArea(server.Name(), {at.x, at.y, size.width, size.height});
      difference = shown ? FirstDifference(*shown, expected) : "unreadable";
      if (difference.empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(difference, "");
  }
}

TEST_F(X11DisplayTest, DialogAndMessageBoxCarryTheirHints) {
  const std::string name = server_->Name();
  const SurfaceId dialog = display_->CreateSurface(Options("Caf\xE9 \x80", {64, 48}));
  SurfaceOptions box_options = Options("Box", {30, 20});
  box_options.kind = SurfaceKind::MessageBox;
  box_options.owner = dialog;
  const SurfaceId box = display_->CreateSurface(box_options);
  ASSERT_NE(dialog, 0u);
  ASSERT_NE(box, 0u);
  // WM_NAME is Latin-1, so the euro sign is lost there but kept in the UTF-8 name.
  const std::string title = "Caf\xE9 ?";
  EXPECT_EQ(WindowProperty(name, title, "_NET_WM_NAME").value_or("?"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(WindowProperty(name, title, "_NET_WM_WINDOW_TYPE").value_or("?"), "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(WindowProperty(name, title, "WM_PROTOCOLS").value_or("?"), "WM_DELETE_WINDOW _NET_WM_PING");
  // Whose window it is: the program's class, its process and its machine.
  EXPECT_EQ(WindowProperty(name, title, "WM_CLASS").value_or("?"), std::string("quindle\0Quindle\0", 16));
  EXPECT_EQ(WindowProperty(name, title, "_NET_WM_PID").value_or("?"), std::to_string(getpid()));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(WindowProperty(name, title, "WM_CLIENT_MACHINE").value_or("?"), host);
  // Flags, functions (move only), decorations (border and title), input mode, status.
  EXPECT_EQ(WindowProperty(name, title, "_MOTIF_WM_HINTS").value_or("?"), "3 4 10 0 0");
  // The size hints: flags, four unused fields, then minimum and maximum width and height.
  const std::string hints = WindowProperty(name, title, "WM_NORMAL_HINTS").value_or("?");
  EXPECT_NE(hints.find(" 64 48 64 48 "), std::string::npos) << hints;
  EXPECT_FALSE(WindowProperty(name, title, "_NET_WM_STATE")) << "a dialog is not modal";

  EXPECT_EQ(WindowProperty(name, "Box", "_NET_WM_STATE").value_or("?"), "_NET_WM_STATE_MODAL");
  const std::string owner = WindowProperty(name, "Box", "WM_TRANSIENT_FOR").value_or("0");
  EXPECT_NE(owner, "0");
}

TEST_F(X11DisplayTest, TheIconIsWrittenAsNetWmIconInArgb) {
  const std::string name = server_->Name();
  // Three by two, with every channel different, so that a swapped channel,
  // row or size shows; one half-transparent pixel keeps its straight alpha.
  Bitmap icon(3, 2);
  const std::array<Rgba, 6> pixels = {Rgba{0xFF, 0x00, 0x00, 0xFF}, Rgba{0x00, 0xFF, 0x00, 0xFF},
                                      Rgba{0x00, 0x00, 0xFF, 0xFF}, Rgba{0x12, 0x34, 0x56, 0x80},
                                      Rgba{0x00, 0x00, 0x00, 0x00}, Rgba{0xFE, 0xDC, 0xBA, 0xFF}};
  std::ranges::copy(pixels, icon.Pixels().begin());
  const SurfaceId with_icon = display_->CreateSurface(Options("With icon", {40, 30}));
  ASSERT_NE(with_icon, 0u);
  display_->SetSurfaceIcon(with_icon, icon);
  ASSERT_NE(display_->CreateSurface(Options("Without icon", {40, 30})), 0u);

  std::string expected = "3 2";
  for (Rgba p : pixels) {
    expected += " " + std::to_string(static_cast<std::uint32_t>(p.a) << 24 | static_cast<std::uint32_t>(p.r) << 16 |
                                     static_cast<std::uint32_t>(p.g) << 8 | p.b);
  }
  EXPECT_EQ(WindowProperty(name, "With icon", "_NET_WM_ICON").value_or("?"), expected);
  EXPECT_FALSE(WindowProperty(name, "Without icon", "_NET_WM_ICON")) << "a window without an icon gets none";
}

TEST_F(X11DisplayTest, DeleteWindowMessageIsACloseRequest) {
  const SurfaceId surface = display_->CreateSurface(Options("Closing", {40, 30}));
  ASSERT_NE(surface, 0u);
  auto sent = SendDeleteWindow(server_->Name(), "Closing");
  ASSERT_TRUE(sent) << sent.error();
  auto close = WaitFor([](const InputEvent& event) { return event.type == InputEvent::Type::CloseRequest; });
  ASSERT_TRUE(close) << "no close request arrived";
  EXPECT_EQ(close->surface, surface);
}

TEST_F(X11DisplayTest, PointerAndKeysArriveAsInputEvents) {
  if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Point at{50, 60};
  const SurfaceId surface = display_->CreateSurface(Options("Input", {80, 60}, at));
  ASSERT_NE(surface, 0u);
  // The focus follows the pointer on a server without a window manager.
  const std::string command = "timeout 10 xdotool mousemove " + std::to_string(at.x + 10) + " " +
                              std::to_string(at.y + 12) + " click 1 key Tab shift+Tab Return Escape space Left a";
  ASSERT_EQ(std::system(command.c_str()), 0);

  using Type = InputEvent::Type;
  auto next = [&](Type type) {
    return WaitFor([&](const InputEvent& event) {
      // Modifier keys alone come as keys without a name or text; they do not matter here.
      return event.type == type && !(type == Type::KeyDown && event.key == Key::Other && event.text.empty());
    });
  };
  for (Type type : {Type::MouseMove, Type::MouseDown, Type::MouseUp}) {
    auto event = next(type);
    ASSERT_TRUE(event) << "missing mouse event " << static_cast<int>(type);
    EXPECT_EQ(event->surface, surface);
    EXPECT_EQ(event->position, (Point{10, 12}));
  }
  struct Expected {
    Key key;
    bool shift;
    std::optional<std::string> text;  // none: whatever the keymap types
  };
  const Expected keys[] = {{Key::Tab, false, "\t"},   {Key::Tab, true, std::nullopt},   {Key::Enter, false, "\r"},
                           {Key::Escape, false, "\x1b"}, {Key::Space, false, " "}, {Key::Left, false, ""},
                           {Key::Other, false, "a"}};
  for (const Expected& expected : keys) {
    auto event = next(Type::KeyDown);
    ASSERT_TRUE(event) << "missing key " << static_cast<int>(expected.key);
    EXPECT_EQ(event->surface, surface);
    EXPECT_EQ(event->key, expected.key);
    EXPECT_EQ(event->shift, expected.shift) << static_cast<int>(expected.key);
    if (expected.text) {
      EXPECT_EQ(event->text, *expected.text) << static_cast<int>(expected.key);
    }
  }
}

TEST_F(X11DisplayTest, PingIsAnsweredOnTheRootWindow) {
  const SurfaceId surface = display_->CreateSurface(Options("Pinged", {40, 30}));
  ASSERT_NE(surface, 0u);
  auto answered = PingWindow(server_->Name(), "Pinged", [&] { while (display_->NextInput()) {} },
                             std::chrono::duration_cast<std::chrono::milliseconds>(kEventTimeout));
  ASSERT_TRUE(answered) << answered.error();
  EXPECT_TRUE(*answered) << "no answer to _NET_WM_PING";
}

TEST_F(X11DisplayTest, TheFirstWindowCompletesTheLaunchAndTheIdIsNotPassedOn) {
  // The listener connects before the display goes: a server left without
  // clients resets, which would close a connection made meanwhile.
  StartupListener listener(server_->Name());
  display_.reset();
  // The id needs quoting: a space, a quote and a backslash; long enough for three client messages.
  const std::string id = "launcher-1 \"quindle\" \\ 99_TIME1234";
  setenv("DESKTOP_STARTUP_ID", id.c_str(), 1);
  auto display = OpenX11Display();
  ASSERT_TRUE(display) << display.error();
  display_ = std::move(*display);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr) << "programs started later would inherit the launch";
  ASSERT_NE(display_->CreateSurface(Options("Launched", {40, 30})), 0u);
  auto message = listener.NextMessage([] {}, std::chrono::duration_cast<std::chrono::milliseconds>(kEventTimeout));
  ASSERT_TRUE(message) << "no startup-notification message";
  EXPECT_EQ(*message, "remove: ID=\"launcher-1 \\\"quindle\\\" \\\\ 99_TIME1234\"");
  EXPECT_EQ(WindowProperty(server_->Name(), "Launched", "_NET_STARTUP_ID").value_or("?"), id);
  // The launch is completed once: a second window sends nothing.
  ASSERT_NE(display_->CreateSurface(Options("Second", {40, 30})), 0u);
  EXPECT_FALSE(listener.NextMessage([] {}, std::chrono::milliseconds(300)));
}

// Presses another client sends are never repeats, even when the release of
// the one before never came (it went to a window that had closed).
TEST_F(X11DisplayTest, SentKeyPressesAreNoRepeatsWithoutTheirReleases) {
  if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NE(display_->CreateSurface(Options("Sent", {80, 60}, Point{50, 60})), 0u);
  const std::string command =
      "w=$(timeout 10 xdotool search --sync --name '^Sent$' | head -1) && "
      "timeout 10 xdotool keydown --window \"$w\" Return && timeout 10 xdotool keydown --window \"$w\" Return";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int presses = 0, repeats = 0;
  WaitFor([&](const InputEvent& event) {
    if (event.key == Key::Enter && event.type == InputEvent::Type::KeyDown) ++(event.repeat ? repeats : presses);
    return presses + repeats == 2;
  });
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(repeats, 0);
}

// A held key: one press, presses marked as repeats while auto-repeat runs, one release.
TEST_F(X11DisplayTest, AHeldKeyRepeatsAsMarkedPressesAndComesUpOnce) {
  if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Point at{50, 60};
  const SurfaceId surface = display_->CreateSurface(Options("Held", {80, 60}, at));
  ASSERT_NE(surface, 0u);
  const std::string command = "timeout 10 xdotool mousemove " + std::to_string(at.x + 10) + " " +
                              std::to_string(at.y + 12) + " keydown space sleep 1 keyup space";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int presses = 0, repeats = 0, releases = 0;
  WaitFor([&](const InputEvent& event) {
    if (event.key != Key::Space) return false;
    if (event.type == InputEvent::Type::KeyDown) ++(event.repeat ? repeats : presses);
    if (event.type == InputEvent::Type::KeyUp) ++releases;
    return event.type == InputEvent::Type::KeyUp;
  });
  EXPECT_EQ(presses, 1);
  EXPECT_GE(repeats, 1) << "auto-repeat ran for a second";
  EXPECT_EQ(releases, 1);
}

// Enter pressed on a message box that the press itself closes: the release
// arrives for a window that is gone, and the key's next press is a new one.
TEST_F(X11DisplayTest, AKeyReleasedInADestroyedWindowIsUp) {
  if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const Point at{50, 60};
  const std::string keys = "timeout 10 xdotool mousemove " + std::to_string(at.x + 10) + " " +
                           std::to_string(at.y + 12) + " key Return";
  const SurfaceId box = display_->CreateSurface(Options("Box", {80, 60}, at));
  ASSERT_NE(box, 0u);
  ASSERT_EQ(std::system(keys.c_str()), 0);
  auto press = WaitFor([](const InputEvent& e) { return e.type == InputEvent::Type::KeyDown && e.key == Key::Enter; });
  ASSERT_TRUE(press);
  EXPECT_FALSE(press->repeat);
  display_->DestroySurface(box);  // the release still waits to be read

  const SurfaceId next = display_->CreateSurface(Options("Next", {80, 60}, at));
  ASSERT_NE(next, 0u);
  ASSERT_EQ(std::system(keys.c_str()), 0);
  press = WaitFor([](const InputEvent& e) { return e.type == InputEvent::Type::KeyDown && e.key == Key::Enter; });
  ASSERT_TRUE(press);
  EXPECT_EQ(press->surface, next);
  EXPECT_FALSE(press->repeat) << "a new press taken for a repeat";
}

// Monitors from RandR: the primary one's area without a point, else the one that holds it.
TEST_F(X11DisplayTest, TheWorkAreaIsThatOfARandrMonitor) {
  if (!Installed("xrandr")) GTEST_SKIP() << "xrandr is not installed";
  EXPECT_EQ(display_->WorkArea(std::nullopt), (Rect{0, 0, kScreen.width, kScreen.height})) << "one monitor";
  const std::string xrandr = "timeout 10 xrandr --display " + server_->Name();
  ASSERT_EQ(std::system((xrandr + " --setmonitor left 160/42x240/63+0+0 none").c_str()), 0);
  ASSERT_EQ(std::system((xrandr + " --setmonitor '*right' 160/42x240/63+160+0 none").c_str()), 0);
  EXPECT_EQ(display_->WorkArea(std::nullopt), (Rect{160, 0, 160, 240})) << "the primary";
  EXPECT_EQ(display_->WorkArea(Point{20, 200}), (Rect{0, 0, 160, 240}));

  // The window manager's work area of the current desktop (the second), on the chosen monitor.
  if (Installed("xprop")) {
    const std::string xprop = "timeout 10 xprop -display " + server_->Name() + " -root -f ";
    ASSERT_EQ(std::system((xprop + "_NET_WORKAREA 32c -set _NET_WORKAREA 0,0,320,240,0,20,320,200").c_str()), 0);
    ASSERT_EQ(std::system((xprop + "_NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 1").c_str()), 0);
    EXPECT_EQ(display_->WorkArea(std::nullopt), (Rect{160, 20, 160, 200}));
  }

  const SurfaceId surface = display_->CreateSurface(Options("Placed", {40, 30}, Point{170, 20}));
  ASSERT_NE(surface, 0u);
  EXPECT_EQ(display_->SurfaceArea(surface), (Rect{170, 20, 40, 30}));
}

TEST(X11WorkAreaTest, TheCurrentDesktopsAreaFromTheWindowManagersProperties) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> areas;
    std::vector<std::uint32_t> desktop;
    std::optional<Rect> expected;
  };
  const std::vector<Case> cases = {
      {"no property", {}, {}, std::nullopt},
      {"not one whole area", {0, 0, 100}, {}, std::nullopt},
      {"no current desktop: the first", {0, 10, 100, 90, 5, 5, 50, 50}, {}, Rect{0, 10, 100, 90}},
      {"the current desktop's", {0, 10, 100, 90, 5, 5, 50, 50}, {1}, Rect{5, 5, 50, 50}},
      {"a desktop without an area: the first", {0, 10, 100, 90}, {3}, Rect{0, 10, 100, 90}},
      {"an empty area", {0, 0, 0, 90}, {0}, std::nullopt},
      {"beyond an int", {0xFFFFFFF0u, 0, 100, 100}, {}, Rect{1 << 30, 0, 100, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(x11::CurrentWorkArea(c.areas, c.desktop), c.expected) << c.name;
}

// A server without RandR: the heads Xinerama lists. They name no primary, so
// the pointer's head is used (Xvfb puts both at the origin and the pointer
// at the first screen's centre, which the smaller head holds as well).
TEST(X11DisplayMonitorsTest, WithoutRandrTheWorkAreaIsThatOfAXineramaHead) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(kScreen, {"-screen", "1", "200x240x24", "+xinerama", "-extension", "RANDR"});
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.Name().c_str(), 1);
  auto display = OpenX11Display();
  ASSERT_TRUE(display) << display.error();
  EXPECT_EQ((*display)->WorkArea(std::nullopt), (Rect{0, 0, 200, 240})) << "not the head under the pointer";
  EXPECT_EQ((*display)->WorkArea(Point{250, 10}), (Rect{0, 0, kScreen.width, kScreen.height}));
}

TEST(X11DisplayLostTest, LosingTheServerIsNotedInsteadOfHangingOrEndingTheProcess) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(kScreen);
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.Name().c_str(), 1);
  auto display = OpenX11Display();
  ASSERT_TRUE(display) << display.error();
  EXPECT_FALSE((*display)->Lost());
  SurfaceOptions options;
  options.client = {64, 48};
  const SurfaceId surface = (*display)->CreateSurface(options);
  ASSERT_NE(surface, 0);
  server.Kill();
  // Frames for the server that has gone are dropped, and the process goes on.
  const Bitmap frame(64, 48, kWhite);
  for (int frames = 0; frames < 8 && !(*display)->Lost(); ++frames) (*display)->Present(surface, frame, frame.Bounds());
  // The loop wakes on the broken connection and drains it, for as many turns
  // as answers came before the end (those to the questions asked at the start).
  for (int turn = 0; turn < 4 && !(*display)->Lost(); ++turn) {
    pollfd connection{(*display)->ConnectionFd(), POLLIN, 0};
    ASSERT_EQ(poll(&connection, 1, 10000), 1) << "the connection does not wake the loop";
    EXPECT_FALSE((*display)->NextInput());
  }
  ASSERT_TRUE((*display)->Lost());
  EXPECT_NE((*display)->Lost()->find("lost the connection to the X display"), std::string::npos);
  EXPECT_FALSE((*display)->NextInput()) << "a lost display delivers nothing more";
}

}  // namespace
}  // namespace runtime
