// The object paths of the application's accessible objects on the accessibility bus.
//
// The application is ".../accessible/root", a window ".../accessible/w<surface>",
// a control ".../accessible/w<surface>c<id>" ("cn<id>" for a negative id).
// A path names its object for as long as the window and control exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/display/Display.h"

namespace runtime::atspi {

inline constexpr const char* kAccessiblePrefix = "/org/a11y/atspi/accessible";
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";
inline constexpr const char* kCachePath = "/org/a11y/atspi/cache";

struct ObjectRef {
  enum class Kind { Application, Window, Control };
  Kind kind = Kind::Application;
  SurfaceId surface = 0;
  int id = 0;
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

std::string PathOf(const ObjectRef& object);
// The object a path names; nothing for any other path.
std::optional<ObjectRef> ParsePath(std::string_view path);

}  // namespace runtime::atspi
