// Loading the accessibility module: only when a session bus is there, and a bus that fails leaves the program without it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/accessibility/Accessibility.h"
#include "runtime/accessibility/AccessibilityModule.h"
#include "tests/support/Loaded.h"

namespace runtime {
namespace {

using testing_support::IsLoaded;

class NoWindows final : public AccessibleSource {
 public:
  AccessibleApplication DescribeAccessible() override { return {}; }
  bool DoAccessibleAction(SurfaceId, int, int) override { return false; }
  bool FocusAccessible(SurfaceId, int) override { return false; }
};

// The cases run in this order in one process: the module, once loaded, stays.
TEST(AccessibilityLoadTest, NothingOfDBusIsLoadedUntilABusIsThere) {
  EXPECT_FALSE(IsLoaded("libsystemd.so.0")) << "the runtime links D-Bus itself";
  EXPECT_FALSE(IsLoaded(kAccessibilityModuleFile));
  EventLoop loop;
  NoWindows source;
  struct Case {
    const char* no_bridge;
    const char* bus;
  };
  for (const Case& c : {Case{nullptr, nullptr}, Case{"1", "unix:path=/nonexistent/bus"}}) {
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    set("NO_AT_BRIDGE", c.no_bridge);
    set("DBUS_SESSION_BUS_ADDRESS", c.bus);
    Accessibility accessibility(loop, source);
    EXPECT_FALSE(accessibility.Start());
    EXPECT_TRUE(accessibility.Gone());
    EXPECT_FALSE(IsLoaded(kAccessibilityModuleFile)) << "NO_AT_BRIDGE=" << (c.no_bridge ? c.no_bridge : "(unset)");
  }
  unsetenv("NO_AT_BRIDGE");
}

TEST(AccessibilityLoadTest, ABusThatCannotBeReachedLoadsTheModuleAndLeavesTheBridgeGone) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  unsetenv("NO_AT_BRIDGE");
  EventLoop loop;
  NoWindows source;
  Accessibility accessibility(loop, source);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(accessibility.Start());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a module of another version, or none";
  EXPECT_TRUE(accessibility.Gone());
  EXPECT_FALSE(accessibility.Embedded());
  accessibility.TreeMayHaveChanged();  // harmless once gone
  EXPECT_TRUE(IsLoaded(kAccessibilityModuleFile)) << "the module was not found";
}

}  // namespace
}  // namespace runtime
