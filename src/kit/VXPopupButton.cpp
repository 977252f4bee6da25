#include "kit/VXPopupButton.h"

#include "kit/VXButtonScaleAnimation.h"
#include "platform/ui/Control.h"

namespace kit {

VXPopupButton::VXPopupButton(const plat::Rect& frame) : VXButton(frame) {}

void VXPopupButton::touchesEnded(const plat::TouchSet& touches, const plat::Event&) {
  // The control's own release handling is skipped on purpose: the action is
  // sent by the animation's end. Drop the press highlight all the same.
  setHighlighted(false);
  if (touches.empty()) return;
  const plat::Point p = touches.front()->locationInView(this);
  if (!bounds().contains(p)) return;
  auto animation = makeButtonScaleAnimation(frame().width());
  animation->setDelegate(std::dynamic_pointer_cast<plat::AnimationDelegate>(shared_from_this()));
  layer().addAnimation(animation, kButtonScaleAnimationKey);
}

void VXPopupButton::animationDidStop(plat::Animation&, bool finished) {
  if (finished) sendActionsForControlEvents(plat::kControlEventTouchUpInside);
}

}  // namespace kit
