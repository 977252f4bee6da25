#pragma once
// The front camera's screen flash: a white view over the whole screen at
// full brightness while the photo is taken, then faded out in 0.03 s ticks
// with the brightness brought back to where the user had it. Whatever ends
// the flash early (a failed or abandoned capture, the screen going) must
// give the user's brightness back, so `restoreScreenBrightness` is safe to
// call any number of times and the destructor calls it.
//
// Main thread: its tick timer runs on the loop it is given and holds it weakly.
#include <functional>
#include <memory>

namespace plat {
class RunLoop;
class Screen;
class Timer;
class View;
}  // namespace plat

namespace camera {

class VXScreenFlash : public std::enable_shared_from_this<VXScreenFlash> {
 public:
  // The white view covers `canvas`, held weakly.
  static std::shared_ptr<VXScreenFlash> create(plat::RunLoop& loop, plat::Screen& screen,
                                               const std::shared_ptr<plat::View>& canvas);
  ~VXScreenFlash();

  // White at full brightness; the user's brightness is saved first.
  void show();
  bool isShowing() const { return frontFlashView_ != nullptr; }
  // Fades the white out, one tick per 0.03 s; `done` runs when it is gone.
  void fadeOut(std::function<void()> done);
  // One tick of the fade.
  void frontFlashDisappear();
  // Removes the white at once and stops the fade (the brightness stays).
  void removeFrontFlashView();
  void restoreScreenBrightness();

  const std::shared_ptr<plat::View>& frontFlashView() const { return frontFlashView_; }

 private:
  VXScreenFlash(plat::RunLoop& loop, plat::Screen& screen, const std::shared_ptr<plat::View>& canvas);

  plat::RunLoop& loop_;
  plat::Screen& screen_;
  std::weak_ptr<plat::View> canvas_;
  std::shared_ptr<plat::View> frontFlashView_;
  std::shared_ptr<plat::Timer> frontFlashTimer_;
  std::function<void()> done_;
  double screenBrightness_ = 0.5;
  bool brightnessRaised_ = false;
};

}  // namespace camera
