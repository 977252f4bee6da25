#pragma once
// Window mode: shows the application's key window in an SDL2 window (the
// 640 x 1136 frame scaled by `scale` at first; the user may resize it and the
// frame scales to fit, keeping its aspect), with the left mouse button as the
// finger and a right-button drag tilting the accelerometer. Runs on the main
// thread, interleaving SDL events and the main run loop. A frame is composed
// only when something shown changed (a layer, a running animation, new
// preview pixels), and then only the damaged rectangles (one per place
// that changed, see DamageRects) when that is the smaller job; an idle
// screen composes nothing and `run()` sleeps until an event, posted work or
// the next timer. Minimising (or hiding) the window
// sends the application to the background, restoring it brings it back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/gfx/Geometry.h"

namespace plat {

class Compositor;

class WindowHost {
 public:
  // Opens at the size the person last chose, else at the largest size of
  // the phone's shape that fits the screen's work area (PhoneWindowSize);
  // a size the person chooses is remembered in the user defaults.
  WindowHost();
  // Opens at `scale` of the 640 x 1136 frame (0.5 gives 320 x 568) and
  // remembers nothing.
  explicit WindowHost(double scale);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // SDL sets up handlers of its own for SIGINT and SIGTERM when its video
  // or sound starts, unless told not to; the program's signal watcher
  // answers those, so SDL is told not to, by `open` and by this for a
  // program that starts SDL's sound without a window. Main thread, before
  // SDL starts.
  static void leaveSignalsToTheProgram();

  // Opens the window; fails without a display or SDL video.
  Result<void> open(const std::string& title = "Vexlo");
  bool isOpen() const;
  // One pass: SDL events, due run-loop work, and a frame when anything
  // shown changed. False once closed.
  bool pump();
  // Pumps until the window closes or the run loop is stopped, sleeping
  // between passes until the next refresh while animations run, otherwise
  // until an event, posted work or the next timer.
  void run();
  // The same for at most `seconds` of the main loop's time.
  void runFor(double seconds);
  void close();
  // A call that takes the open window off the screen at once, from any
  // thread (a signal's), even while the main thread is busy (the launch);
  // the next pass then closes it. On X11 it goes through an X connection
  // of its own; with other video drivers it goes at the next pass. The call
  // may outlive the host (it then does nothing).
  std::function<void()> offThreadHide() const;
  // Shows the window again if it was hidden or minimised and raises it
  // (another start on the same data root asked for it). Main thread.
  void bringToFront();
  // Frames put on the screen (also a repaint of an unchanged frame after
  // the window was resized or uncovered) and frames composed.
  int framesShown() const { return frames_; }
  int framesComposed() const { return composed_; }
  // The pixels of the frame the last composition drew again: the whole
  // frame or the damaged rectangles, and the box around them.
  const std::vector<Rect>& lastComposedRects() const { return lastComposedRects_; }
  Rect lastComposedRect() const { return lastComposed_; }
  // SDL's id of the open window (0 when closed), which its events carry.
  uint32_t windowId() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double scale_;  // 0: the fitted or remembered size
  int frames_ = 0;
  int composed_ = 0;
  Rect lastComposed_;
  std::vector<Rect> lastComposedRects_;

  // Closes the window when `offThreadHide` was called; true then.
  bool closeIfHiddenElsewhere();
  // Matches the frame's size to the window's; false when no texture can be made.
  bool fitToWindow();
  // Composes what changed; true when a frame was drawn.
  bool composeIfChanged();
  void present();
  // Puts the frame straight into the window's pixels when it is shown at
  // `shown` pixel for pixel; false where it cannot (then the renderer does).
  bool presentStraight(const Rect& shown);
  // Seconds `run()` may sleep after a pass.
  double idleSeconds(double passStart) const;
  // The window's first size in window units.
  Size firstWindowSize() const;
  // Shows the bundle's icon (its "CFBundleIconFile") on the window.
  void setBundleIcon();
  // A size the person chose is written a moment after the resizing stops,
  // and at the latest when the window closes.
  void sizeChosen(int width, int height);
  void rememberChosenSize();
};

}  // namespace plat
