// The modal message box's window: a text and one "OK" button, its default.
#pragma once

#include <expected>
#include <memory>
#include <string_view>

#include "runtime/display/Display.h"
#include "runtime/display/Monitors.h"
#include "runtime/error/ErrorReport.h"
#include "runtime/module/ModuleList.h"
#include "runtime/paint/Fonts.h"
#include "runtime/window/Window.h"

namespace runtime {

// Lays the box out and makes its surface, modal to its owner; the runtime
// then runs its loop until Dismissed. Only OK dismisses it (a click, Enter,
// or Space on it); Escape and the title bar's close do nothing. An empty
// caption leaves the title bar empty.
class MessageBox {
 public:
  MessageBox(Display& display, Fonts& fonts, Pictures& pictures, const ModuleList& modules);

  std::expected<void, RuntimeError> Open(std::string_view text, std::string_view caption, SurfaceId owner);
  bool Dismissed() const { return dismissed_; }

  Window& GetWindow() { return *window_; }

 private:
  // Where the box's client area of `client` device pixels goes on the screen.
  Point Place(Size client, SurfaceId owner) const;

  Display& display_;
  Fonts& fonts_;
  Pictures& pictures_;
  const ModuleList& modules_;
  std::unique_ptr<Window> window_;
  bool dismissed_ = false;
};

}  // namespace runtime
