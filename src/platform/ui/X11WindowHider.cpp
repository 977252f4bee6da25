#include "platform/ui/X11WindowHider.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace plat {

std::unique_ptr<X11WindowHider> X11WindowHider::forWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  const char* display = XDisplayString(info.info.x11.display);
  return std::unique_ptr<X11WindowHider>(new X11WindowHider(display ? display : "", info.info.x11.window));
}

// A connection made for the one request and closed again: signals are rare,
// and a connection kept open would need its events read.
void X11WindowHider::hide() const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return;
  XUnmapWindow(display, window_);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace plat
