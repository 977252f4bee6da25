#pragma once
// Window mode: shows the application's key window in an SDL2 window (the
// 640 x 1136 frame scaled by `scale` at first; the user may resize it and the
// frame scales to fit, keeping its aspect), with the left mouse button as the
// finger and a right-button drag tilting the accelerometer. Runs on the main
// thread, interleaving SDL events, the main run loop and one composed frame
// per refresh.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace plat {

class Compositor;

class WindowHost {
 public:
  // `scale` of the 640 x 1136 frame on the desktop (0.5 gives 320 x 568).
  explicit WindowHost(double scale = 0.5);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the window; fails without a display or SDL video.
  [[nodiscard]] std::optional<Error> open(const std::string& title = "Vexlo");
  bool isOpen() const;
  // One pass: SDL events, due run-loop work, a frame. False once closed.
  bool pump();
  // Pumps until the window closes or the run loop is stopped.
  void run();
  void close();
  int framesShown() const { return frames_; }
  // SDL's id of the open window (0 when closed), which its events carry.
  uint32_t windowId() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double scale_;
  int frames_ = 0;
};

}  // namespace plat
