#pragma once
// Drives another program's window on an X display as a person would: finds
// it by its title, clicks at points of the phone's screen shown in it,
// photographs it, minimises (unmaps, as the desktop does without a window
// manager), restores and closes it.

#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"

namespace plat {
class Image;
struct RGBA8;
}

namespace e2e {

class XWindowDriver {
 public:
  explicit XWindowDriver(const std::string& display);
  ~XWindowDriver();
  XWindowDriver(const XWindowDriver&) = delete;
  XWindowDriver& operator=(const XWindowDriver&) = delete;

  bool connected() const;
  // Waits (real time) for a shown top-level window titled `title`.
  bool waitForWindow(const std::string& title, double seconds);
  // A left click at `point` of the phone's 320 x 568 screen.
  void click(plat::Point point);
  // The colour shown at `point` of the phone's screen.
  plat::RGBA8 colourAt(plat::Point point);
  // The window's pixels, or null.
  std::shared_ptr<plat::Image> screenshot();
  // Waits until two screenshots `interval` apart are the same (the screen
  // has settled), at most `seconds`; false when it never settled.
  bool waitForStill(double seconds, double interval = 0.7);
  void minimise();
  void restore();
  // Asks the window to close, as its close button does.
  void close();

 private:
  plat::Rect shownPhone();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace e2e
