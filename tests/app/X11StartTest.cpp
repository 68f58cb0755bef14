// The built program on a private Xvfb server, as users and hostile environments start it:
// a bare server, odd DISPLAY values, closed standard streams, a window destroyed by another
// client, a server stopped before it answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/display/x11/X11Probe.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Xvfb;

constexpr runtime::Size kScreen{640, 480};
constexpr auto kWindowTimeout = 10s;
constexpr const char* kCaption = "Caption";

// How the program ended: its exit status or the signal that ended it, what
// it wrote to standard error, and how long it ran after `Started`.
struct Ending {
  bool exited = false;
  int status = 0;  // the exit status, or the signal
  std::string stderr_text;
};

// The program, started with DISPLAY set to `display` and the X11 display
// forced; standard error is read through a pipe unless `closed_streams`, when
// descriptors 1 and 2 are closed in it.
class Program {
 public:
  Program(const std::string& display, bool closed_streams = false) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (closed_streams) {
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    }
    std::vector<std::string> env = {"DISPLAY=" + display, "QUINDLE_DISPLAY=x11", "NO_AT_BRIDGE=1",
                                    "HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp")};
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const char* argv[] = {QUINDLE_PROGRAM, nullptr};
    if (posix_spawn(&pid_, QUINDLE_PROGRAM, &actions, nullptr, const_cast<char**>(argv), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    stderr_fd_ = fds[0];
  }
  ~Program() {
    if (pid_ != 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stderr_fd_ >= 0) close(stderr_fd_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }

  // Its ending, or nothing when it still runs after `limit`.
  std::optional<Ending> WaitEnd(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      ReadStderr();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        ReadStderr();
        return Ending{WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), stderr_};
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
  }

 private:
  void ReadStderr() {
    char buffer[4096];
    for (;;) {
      pollfd ready{stderr_fd_, POLLIN, 0};
      if (stderr_fd_ < 0 || poll(&ready, 1, 0) <= 0) return;
      const ssize_t n = read(stderr_fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      stderr_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = 0;
  int stderr_fd_ = -1;
  std::string stderr_;
};

// The program started on `server`, once its window is there. It is given
// time to connect before anything else does: a test client that connects
// and leaves first would make a bare server reset just as the program
// connects, a race of the test's own making.
std::unique_ptr<Program> StartOn(const Xvfb& server, const char* title, bool closed_streams = false);

// Waits until a window titled `title` is on the display.
bool WindowAppears(const std::string& display, const char* title) {
  const auto deadline = Clock::now() + kWindowTimeout;
  while (Clock::now() < deadline) {
    if (runtime::WindowProperty(display, title, "WM_NAME")) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::unique_ptr<Program> StartOn(const Xvfb& server, const char* title, bool closed_streams) {
  constexpr auto kSettle = 500ms;
  auto program = std::make_unique<Program>(server.Name(), closed_streams);
  if (auto ending = program->WaitEnd(kSettle)) {
    ADD_FAILURE() << "the program ended at once, status " << ending->status << ": " << ending->stderr_text;
    return nullptr;
  }
  if (!WindowAppears(server.Name(), title)) {
    ADD_FAILURE() << "no window titled \"" << title << "\"";
    return nullptr;
  }
  return program;
}

class X11StartTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  }
};

// The server resets when its last client goes; a connection that the
// program closed before its real one opened made that one fail now and then.
TEST_F(X11StartTest, OpensOnABareServerEveryTime) {
  constexpr int kStarts = 20;
  for (int i = 0; i < kStarts; ++i) {
    Xvfb server(kScreen);
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    const auto program = StartOn(server, kCaption);
    ASSERT_TRUE(program) << "start " << i + 1;
    ASSERT_TRUE(runtime::SendDeleteWindow(server.Name(), kCaption)) << "start " << i + 1;
    const std::optional<Ending> ending = program->WaitEnd(kWindowTimeout);
    ASSERT_TRUE(ending) << "start " << i + 1 << ": still running after its close";
    EXPECT_TRUE(ending->exited && ending->status == 0) << "start " << i + 1 << ": " << ending->stderr_text;
  }
}

// Xlib reads the screen number unchecked: a negative one read before its
// screen array, one past the server's screens was a bare "cannot open".
TEST_F(X11StartTest, RefusesScreenNumbersTheServerDoesNotHave) {
  Xvfb server(kScreen);
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  const std::string name = server.Name();
  struct Case {
    std::string display;
    std::string shown;  // how the message names it
    std::string why;
  };
  const std::string long_name = name + "." + std::string(10000, '9');
  const Case cases[] = {
      {name + ".-1", name + ".-1", "the screen number is not a number"},
      {name + ".-2147483648", name + ".-2147483648", "the screen number is not a number"},
      {name + ".2147483648", name + ".2147483648", "the screen number is out of range"},
      {name + ".1", name + ".1", "it has no screen 1 (1 screen)"},
      {name + "\n.0", name + "\\n.0", "the display number is not a number"},
      {long_name, long_name.substr(0, 64) + "...", "the screen number is out of range"},
  };
  for (const Case& c : cases) {
    Program program(c.display);
    const std::optional<Ending> ending = program.WaitEnd(kWindowTimeout);
    ASSERT_TRUE(ending) << c.shown << ": still running";
    EXPECT_TRUE(ending->exited) << c.shown << ": ended by signal " << ending->status;
    EXPECT_EQ(ending->status, 2) << c.shown;
    EXPECT_EQ(ending->stderr_text, "quindle: cannot start: cannot open display " + c.shown + ": " + c.why + "\n");
  }
}

// With descriptors 1 and 2 closed, the X connection would become one of
// them, and a line written to standard error would go into the X protocol
// stream and break it.
TEST_F(X11StartTest, ClosedStandardStreamsLeaveTheConnectionAlone) {
  Xvfb server(kScreen);
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  const auto program = StartOn(server, kCaption, /*closed_streams=*/true);
  ASSERT_TRUE(program);
  const std::string fd2 = "/proc/" + std::to_string(program->Pid()) + "/fd/2";
  char target[256] = {};
  ASSERT_GT(readlink(fd2.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/dev/null");
  // The program says on standard error that its window was destroyed, then
  // closes it through the connection: a broken stream would end it with 3.
  ASSERT_TRUE(runtime::DestroyWindow(server.Name(), kCaption));
  const std::optional<Ending> ending = program->WaitEnd(kWindowTimeout);
  ASSERT_TRUE(ending) << "still running after its window was destroyed";
  EXPECT_TRUE(ending->exited && ending->status == 0) << "status " << ending->status;
}

// Opens a message box: without a window manager the keyboard follows the
// pointer; Tab from Close reaches the switch, and Space toggles it.
void OpenMessageBox(const std::string& display) {
  const std::string keys = "DISPLAY=" + display +
                           " sh -c 'xdotool mousemove --sync --window \"$(xdotool search --name \"^Caption$\" | head -n 1)\" 1 1"
                           " && xdotool key Tab key space' >/dev/null 2>&1";
  ASSERT_EQ(std::system(keys.c_str()), 0);
}

// Another client destroys the window, or its message box: a destroyed window
// is a close, a destroyed box is gone and the program goes on.
TEST_F(X11StartTest, AWindowDestroyedByAnotherClientIsAClose) {
  if (!test::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  constexpr auto kPromptly = 1000ms;
  struct Case {
    const char* what;
    bool box_open;
    runtime::Target destroyed;
  };
  const Case cases[] = {
      {"the window", false, runtime::Target::Window},
      {"the window under a message box", true, runtime::Target::Window},
      {"the message box", true, runtime::Target::ItsBox},
  };
  for (const Case& c : cases) {
    Xvfb server(kScreen);
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    const auto program = StartOn(server, kCaption);
    ASSERT_TRUE(program) << c.what;
    if (c.box_open) {
      OpenMessageBox(server.Name());
      ASSERT_TRUE(WindowAppears(server.Name(), "")) << c.what << ": no message box";  // its title is empty
    }
    ASSERT_TRUE(runtime::DestroyWindow(server.Name(), kCaption, c.destroyed)) << c.what;
    if (c.destroyed == runtime::Target::ItsBox) {
      // The program goes on: its window takes a close request again.
      ASSERT_FALSE(program->WaitEnd(300ms)) << c.what << ": the program ended";
      ASSERT_TRUE(runtime::SendDeleteWindow(server.Name(), kCaption)) << c.what;
    }
    const std::optional<Ending> ending = program->WaitEnd(kPromptly);
    ASSERT_TRUE(ending) << c.what << ": still running a second after";
    EXPECT_TRUE(ending->exited && ending->status == 0) << c.what << ": status " << ending->status << ": "
                                                       << ending->stderr_text;
    if (c.destroyed == runtime::Target::Window) {
      EXPECT_EQ(ending->stderr_text, "quindle: another program destroyed the window; it is closed\n") << c.what;
    }
  }
}

// A server stopped before it answers the connection setup: the program gives
// up within the bound and says so.
TEST_F(X11StartTest, GivesUpOnAStoppedServer) {
  Xvfb server(kScreen);
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  server.Stop();
  const auto started = Clock::now();
  Program program(server.Name());
  const std::optional<Ending> ending = program.WaitEnd(15s);
  const auto took = Clock::now() - started;
  server.Continue();
  ASSERT_TRUE(ending) << "still waiting after 15 s";
  EXPECT_TRUE(ending->exited && ending->status == 2) << "status " << ending->status;
  EXPECT_EQ(ending->stderr_text, "quindle: cannot start: cannot open display " + server.Name() +
                                     ": the X server did not answer within 5 s\n");
  EXPECT_GE(took, 4900ms);
}

}  // namespace
