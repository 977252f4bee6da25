/*
 * Dims the button to half opacity while a touch is down and brings it back to full opacity when
 * the touch ends or is cancelled. Each change is animated over 0.3 seconds inside the base view's
 * animation block, and the base button's own touch handling still runs every time.
 */
#include "camera/VXiOS7FadeButton.h"

namespace camera {

VXiOS7FadeButton::VXiOS7FadeButton(const plat::Rect& frame) : plat::Button(frame) {}

void VXiOS7FadeButton::fadeTo(double alpha) {
  plat::View::beginAnimations("fade");
  plat::View::setAnimationDuration(0.3);
  setAlpha(alpha);
  plat::View::commitAnimations();
}

void VXiOS7FadeButton::touchesBegan(const plat::TouchSet& touches, const plat::Event& event) {
  plat::Button::touchesBegan(touches, event);
  fadeTo(0.5);
}

void VXiOS7FadeButton::touchesEnded(const plat::TouchSet& touches, const plat::Event& event) {
  fadeTo(1.0);
  plat::Button::touchesEnded(touches, event);
}

void VXiOS7FadeButton::touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) {
  plat::Button::touchesCancelled(touches, event);
  fadeTo(1.0);
}

}  // namespace camera
