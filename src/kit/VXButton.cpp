/*
 * Plays the tap sound before passing each sent action and each touch release to the platform
 * button, so the sound is requested before the base class handles the event.
 */
#include "kit/VXButton.h"

#include "kit/VXCommonClass.h"

namespace kit {

namespace {
constexpr const char* kTapSound = "bt_music.wav";
}

VXButton::VXButton(const plat::Rect& frame) : plat::Button(frame) {}

void VXButton::sendActionsForControlEvents(unsigned events) {
  VXCommonClass::playTipSound(kTapSound);
  plat::Button::sendActionsForControlEvents(events);
}

void VXButton::touchesEnded(const plat::TouchSet& touches, const plat::Event& event) {
  VXCommonClass::playTipSound(kTapSound);
  plat::Button::touchesEnded(touches, event);
}

}  // namespace kit
