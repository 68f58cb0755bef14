// Following the scale an X11 desktop asks for: the XSETTINGS manager's settings, the environment and the X resources.
#pragma once

#include <optional>
#include <string>

#include "runtime/display/x11/X11Scale.h"

struct _XDisplay;
union _XEvent;

namespace runtime::x11 {

// Reads the sources ChooseScale weighs and follows the manager's while the
// program runs. The manager owns the selection _XSETTINGS_S<screen> and
// keeps its settings in the _XSETTINGS_SETTINGS property of the owner
// window; the display watches that window for property changes and its
// destruction, and the root window for the MANAGER message a new owner
// sends. $QUINDLE_SCALE and $GDK_SCALE are read once, when the display opens.
class DesktopScale {
 public:
  // The atoms it needs, interned with the display's others in one round trip.
  struct Atoms {
    unsigned long selection = 0;  // _XSETTINGS_S<screen>
    unsigned long settings = 0;   // _XSETTINGS_SETTINGS
    unsigned long manager = 0;    // MANAGER
  };
  static constexpr const char* kSettingsAtom = "_XSETTINGS_SETTINGS";
  static constexpr const char* kManagerAtom = "MANAGER";
  static std::string SelectionAtom(int screen) { return "_XSETTINGS_S" + std::to_string(screen); }

  // `xft_dpi_resource`: Xft.dpi from the X resources, if they give it.
  DesktopScale(_XDisplay* display, int screen, Atoms atoms, std::optional<int> xft_dpi_resource);

  const ChosenScale& Current() const { return chosen_; }
  // Whether `event` is about the manager or its settings; they are then read
  // again and Current is what they now ask for.
  bool Handle(const _XEvent& event);

 private:
  void ReadSettings();
  void Choose();

  _XDisplay* display_;
  unsigned long root_;
  Atoms atoms_;
  unsigned long owner_ = 0;  // the manager's window; 0 while there is none
  ScaleSources sources_;
  ChosenScale chosen_;
};

}  // namespace runtime::x11
