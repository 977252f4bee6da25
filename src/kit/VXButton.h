#pragma once
// Base of the kit's buttons: every release and every sent action plays the
// tap sound "bt_music.wav" (silent while "soundOff" is set or a tip sound
// still plays). Main thread only.

#include "platform/ui/Button.h"

namespace kit {

class VXButton : public plat::Button {
 public:
  explicit VXButton(const plat::Rect& frame = plat::Rect());

  void sendActionsForControlEvents(unsigned events) override;
  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
};

}  // namespace kit
