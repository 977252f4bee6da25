#pragma once
// Takes an SDL window off an X11 screen from any thread, through an X
// connection of its own: the main thread may be busy for a while (the
// launch), and SDL's own calls are for the main thread alone. The X server
// unmaps the window at once; SDL hears of it later, on the main thread,
// as of any other unmapping.

#include <memory>
#include <string>

struct SDL_Window;

namespace plat {

class X11WindowHider {
 public:
  // Null when `window` is not an X11 window (another video driver).
  static std::unique_ptr<X11WindowHider> forWindow(SDL_Window* window);
  // Unmaps the window. Any thread; the window must still exist.
  void hide() const;

 private:
  X11WindowHider(std::string display, unsigned long window) : display_(std::move(display)), window_(window) {}
  std::string display_;
  unsigned long window_;
};

}  // namespace plat
