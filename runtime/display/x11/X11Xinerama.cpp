// The heads Xinerama lists, from a library opened only when they are asked for.
#include "runtime/display/x11/X11Xinerama.h"

#include <dlfcn.h>

#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>

namespace runtime::x11 {

std::vector<Rect> XineramaHeads(::Display* display) {
  // Never closed: asking registers the extension with the display, whose
  // closing later calls back into the library.
  void* library = dlopen("libXinerama.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) return {};
  auto query_extension = reinterpret_cast<decltype(&XineramaQueryExtension)>(dlsym(library, "XineramaQueryExtension"));
  auto is_active = reinterpret_cast<decltype(&XineramaIsActive)>(dlsym(library, "XineramaIsActive"));
  auto query_screens = reinterpret_cast<decltype(&XineramaQueryScreens)>(dlsym(library, "XineramaQueryScreens"));
  std::vector<Rect> heads;
  int event_base = 0, error_base = 0;
  if (query_extension == nullptr || is_active == nullptr || query_screens == nullptr ||
      !query_extension(display, &event_base, &error_base) || !is_active(display)) {
    return heads;
  }
  int count = 0;
  if (XineramaScreenInfo* screens = query_screens(display, &count)) {
    for (int i = 0; i < count; ++i) heads.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    XFree(screens);
  }
  return heads;
}

}  // namespace runtime::x11
