#pragma once
// A button whose action waits for its press animation: a release inside it
// plays the squash-and-stretch and, once that has run to its end, sends
// touch-up-inside (with the tap sound). A release outside does nothing; a new
// release during the animation restarts it, and only a run that finishes
// acts. Main thread only.

#include "kit/VXButton.h"
#include "platform/ui/Animation.h"

namespace kit {

class VXPopupButton : public VXButton, public plat::AnimationDelegate {
 public:
  explicit VXPopupButton(const plat::Rect& frame = plat::Rect());

  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void animationDidStop(plat::Animation& animation, bool finished) override;
};

}  // namespace kit
