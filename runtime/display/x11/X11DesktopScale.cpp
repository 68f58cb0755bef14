// Reading the XSETTINGS manager's settings through Xlib and following them.
#include "runtime/display/x11/X11DesktopScale.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace runtime::x11 {
namespace {

std::optional<std::string> Environment(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

DesktopScale::DesktopScale(_XDisplay* display, int screen, Atoms atoms, std::optional<int> xft_dpi_resource)
    : display_(display), root_(RootWindow(display, screen)), atoms_(atoms) {
  sources_.quindle_scale = Environment(std::getenv("QUINDLE_SCALE"));
  sources_.gdk_scale = Environment(std::getenv("GDK_SCALE"));
  sources_.xft_dpi_resource = xft_dpi_resource;
  // A new manager announces itself with MANAGER, sent to the root window for
  // StructureNotify; the display selects nothing else there.
  XSelectInput(display_, root_, StructureNotifyMask);
  ReadSettings();
  Choose();
}

void DesktopScale::ReadSettings() {
  // The owner is found and watched with the server grabbed, so that it
  // cannot go between the two and leave us watching a window that is gone.
  XGrabServer(display_);
  owner_ = XGetSelectionOwner(display_, atoms_.selection);
  if (owner_ != 0) XSelectInput(display_, owner_, StructureNotifyMask | PropertyChangeMask);
  XUngrabServer(display_);
  XFlush(display_);
  sources_.xsettings.reset();
  if (owner_ == 0) return;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display_, owner_, atoms_.settings, 0, kMaxXSettingsBytes / 4, False,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
  if (status != Success || data == nullptr) return;
  std::expected<DesktopSettings, std::string> parsed = std::unexpected(std::string("it is no list of bytes"));
  if (format == 8 && after == 0) {
    parsed = ParseXSettings(std::as_bytes(std::span(data, count)));
  } else if (format == 8) {
    parsed = std::unexpected("it is larger than " + std::to_string(kMaxXSettingsBytes) + " bytes");
  }
  XFree(data);
  if (!parsed) {
    std::fprintf(stderr, "quindle: the desktop's settings (XSETTINGS) are ignored: %s\n", parsed.error().c_str());
    return;
  }
  sources_.xsettings = *parsed;
}

void DesktopScale::Choose() {
  chosen_ = ChooseScale(sources_);
  for (const std::string& refusal : chosen_.refusals) std::fprintf(stderr, "quindle: %s\n", refusal.c_str());
}

bool DesktopScale::Handle(const _XEvent& event) {
  const XEvent& x = event;
  // A new manager, new settings, or the manager gone (another may have taken its place).
  const bool new_manager = x.type == ClientMessage && x.xclient.window == root_ &&
                           x.xclient.message_type == atoms_.manager && x.xclient.format == 32 &&
                           static_cast<Atom>(x.xclient.data.l[1]) == atoms_.selection;
  const bool new_settings = owner_ != 0 && x.type == PropertyNotify && x.xproperty.window == owner_ &&
                            x.xproperty.atom == atoms_.settings;
  const bool manager_gone = owner_ != 0 && x.type == DestroyNotify && x.xdestroywindow.window == owner_;
  if (!new_manager && !new_settings && !manager_gone) return false;
  ReadSettings();
  Choose();
  return true;
}

}  // namespace runtime::x11
