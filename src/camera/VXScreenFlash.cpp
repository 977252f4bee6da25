/*
 * Runs the front camera's screen flash. `show` puts a white view over the canvas and raises the
 * screen to full brightness, saving the user's level first. `fadeOut` starts a repeating 0.03 s
 * timer, held weakly, that calls `frontFlashDisappear` on each tick. Each tick lowers the white's
 * alpha by 0.1 and moves the brightness back toward the saved level in step with it. When the
 * alpha reaches zero, the tick removes the view, restores the brightness and runs the `done`
 * callback once.
 */
#include "camera/VXScreenFlash.h"

#include <algorithm>
#include <utility>

#include "platform/core/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace camera {

std::shared_ptr<VXScreenFlash> VXScreenFlash::create(plat::RunLoop& loop, plat::Screen& screen,
                                                     const std::shared_ptr<plat::View>& canvas) {
  return std::shared_ptr<VXScreenFlash>(new VXScreenFlash(loop, screen, canvas));
}

VXScreenFlash::VXScreenFlash(plat::RunLoop& loop, plat::Screen& screen, const std::shared_ptr<plat::View>& canvas)
    : loop_(loop), screen_(screen), canvas_(canvas) {}

VXScreenFlash::~VXScreenFlash() {
  // The timer captures this object weakly, so after destruction it could only tick into nothing;
  // invalidating it also stops it being scheduled again.
  if (frontFlashTimer_) frontFlashTimer_->invalidate();
  restoreScreenBrightness();
}

void VXScreenFlash::show() {
  auto canvas = canvas_.lock();
  if (!canvas) return;
  frontFlashView_ = std::make_shared<plat::View>(canvas->bounds());
  frontFlashView_->setBackgroundColor(plat::Color::white());
  frontFlashView_->setAlpha(1);
  canvas->addSubview(frontFlashView_);
  // The level is read before setting 1.0, or the level saved and later restored would be the
  // raised one.
  screenBrightness_ = screen_.brightness();
  brightnessRaised_ = true;
  screen_.setBrightness(1.0);
}

void VXScreenFlash::fadeOut(std::function<void()> done) {
  done_ = std::move(done);
  // A second `fadeOut` replaces the first one's timer, so two timers never tick the same fade.
  if (frontFlashTimer_) frontFlashTimer_->invalidate();
  std::weak_ptr<VXScreenFlash> weak = weak_from_this();
  frontFlashTimer_ = loop_.scheduleTimer(0.03, true, [weak](plat::Timer&) {
    if (auto self = weak.lock()) self->frontFlashDisappear();
  });
}

void VXScreenFlash::frontFlashDisappear() {
  // A missing view also ends the fade, for example after `removeFrontFlashView`; the small
  // tolerance catches an alpha that floating-point steps leave just above zero.
  if (!frontFlashView_ || frontFlashView_->alpha() <= 1e-6) {
    removeFrontFlashView();
    restoreScreenBrightness();
    // `done_` is cleared before it is called, so a callback that starts another fade is not itself
    // run twice.
    if (auto done = std::exchange(done_, nullptr)) done();
    return;
  }
  // Starting from 1, about ten ticks bring the alpha to zero and the next tick finishes, so the
  // fade takes roughly 0.3 s.
  const double alpha = std::max(0.0, frontFlashView_->alpha() - 0.1);
  frontFlashView_->setAlpha(alpha);
  // Worked example: saved 0.4 and alpha 0.5 give 0.4 + 0.6 × 0.5 = 0.7; at alpha 0 it lands on the
  // saved 0.4.
  screen_.setBrightness(screenBrightness_ + (1 - screenBrightness_) * alpha);
}

void VXScreenFlash::removeFrontFlashView() {
  if (frontFlashTimer_) frontFlashTimer_->invalidate();
  frontFlashTimer_.reset();
  if (frontFlashView_) frontFlashView_->removeFromSuperview();
  frontFlashView_.reset();
}

void VXScreenFlash::restoreScreenBrightness() {
  // Without a `show`, `screenBrightness_` holds only its default, so nothing is written to the
  // screen.
  if (!brightnessRaised_) return;
  brightnessRaised_ = false;
  screen_.setBrightness(screenBrightness_);
}

}  // namespace camera
