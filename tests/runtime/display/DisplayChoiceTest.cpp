// Tests of choosing the display from the environment.
#include "runtime/display/open/DisplayChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace runtime {
namespace {

using Environment = std::map<std::string, std::string>;

// Wraps the map as the lookup DisplayOrder takes; a name not in the map gives nullptr, so an
// absent variable and an empty one reach DisplayOrder differently.
std::expected<std::vector<DisplayKind>, std::string> OrderFor(const Environment& environment) {
  return DisplayOrder([&](const char* name) -> const char* {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

TEST(DisplayChoiceTest, OrderFromTheEnvironment) {
  using enum DisplayKind;
  // The rows expect X11 first by default, Wayland first for a non-empty WAYLAND_DISPLAY or an
  // XDG_SESSION_TYPE of wayland, only the kind QUINDLE_DISPLAY names when it is set, and an empty
  // QUINDLE_DISPLAY or WAYLAND_DISPLAY ignored.
  const struct {
    Environment environment;
    std::vector<DisplayKind> order;
  } cases[] = {
      {{}, {X11, Wayland}},
      {{{"DISPLAY", ":0"}}, {X11, Wayland}},
      {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {Wayland, X11}},
      {{{"WAYLAND_DISPLAY", ""}}, {X11, Wayland}},
      {{{"XDG_SESSION_TYPE", "wayland"}}, {Wayland, X11}},
      {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {X11, Wayland}},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"QUINDLE_DISPLAY", "x11"}}, {X11}},
      {{{"DISPLAY", ":0"}, {"QUINDLE_DISPLAY", "wayland"}}, {Wayland}},
      {{{"QUINDLE_DISPLAY", ""}, {"WAYLAND_DISPLAY", "w"}}, {Wayland, X11}},
  };
  for (const auto& each : cases) {
    auto order = OrderFor(each.environment);
    ASSERT_TRUE(order.has_value()) << order.error();
    EXPECT_EQ(*order, each.order);
  }
}

TEST(DisplayChoiceTest, UnknownForcedDisplayIsAnError) {
  // The value is matched by case: 'X11' is refused where 'x11' forces X11, and the error quotes
  // the value.
  auto order = OrderFor({{"QUINDLE_DISPLAY", "X11"}, {"DISPLAY", ":0"}});
  ASSERT_FALSE(order.has_value());
  EXPECT_NE(order.error().find("'X11'"), std::string::npos) << order.error();
}

}  // namespace
}  // namespace runtime
