/*
 * Plays one looping music file and fades its volume in or out by stepping it 1/30 every 1/30 s on
 * a main run-loop timer, so a full fade takes one second. The player is made lazily on the first
 * playMusic. pauseMusic fades to zero and then pauses, and that zero volume makes the next
 * playMusic fade back in.
 */
#include "app/VXBackgroundMusic.h"

#include <algorithm>

#include "platform/core/RunLoop.h"

namespace app {

namespace {
constexpr double kFadeStep = 1.0 / 30.0;
constexpr double kFadeInterval = 1.0 / 30.0;
}  // namespace

VXBackgroundMusic::VXBackgroundMusic(std::string path, VXMusicPlayerFactory factory)
    : path_(std::move(path)), factory_(std::move(factory)) {}

VXBackgroundMusic::~VXBackgroundMusic() { timerInvalidate(); }

void VXBackgroundMusic::timerInvalidate() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void VXBackgroundMusic::playMusic() {
  if (!player_ && !triedToLoad_) {
    // The player is made once; a missing or unreadable file leaves none.
    triedToLoad_ = true;
    // triedToLoad_ is set before this load, so a failed load is not retried on later calls.
    if (!path_.empty() && factory_) player_ = factory_(path_);
    if (player_) {
      player_->prepareToPlay();
      player_->setVolume(1.0f);
      player_->setNumberOfLoops(-1);
    }
  }
  // With no player there is nothing to fade: a fade timer here would never
  // reach full volume and would run for ever.
  if (!player_) return;
  timerInvalidate();
  // Below full volume, as after a pause, the music starts playing at once and the timer raises the
  // volume.
  if (player_->volume() < 1.0f) {
    timer_ = plat::RunLoop::main().scheduleTimer(kFadeInterval, true, [this](plat::Timer&) { fadeIn(); });
    player_->play();
  } else if (!player_->isPlaying()) {
    player_->play();
  }
}

void VXBackgroundMusic::pauseMusic() {
  if (!player_) return;
  timerInvalidate();
  // If the volume is already zero, no fade is needed and the player only has to be paused.
  if (player_->volume() > 0.0f) {
    timer_ = plat::RunLoop::main().scheduleTimer(kFadeInterval, true, [this](plat::Timer&) { fadeOutAndStop(); });
  } else if (player_->isPlaying()) {
    player_->pause();
  }
}

void VXBackgroundMusic::stopMusic() {
  if (player_) player_->stop();
}

void VXBackgroundMusic::fadeIn() {
  // The clamp makes the volume land exactly on 1.0 so the equality test stops the timer. For
  // example, 0.98 + 0.033 gives 1.013, which is stored as 1.0.
  float volume = static_cast<float>(std::min(1.0, double(player_->volume()) + kFadeStep));
  player_->setVolume(volume);
  if (volume == 1.0f) timerInvalidate();
}

void VXBackgroundMusic::fadeOutAndStop() {
  // The clamp at 0.0 likewise makes the zero test below reliable. That test is what pauses the
  // player.
  float volume = static_cast<float>(std::max(0.0, double(player_->volume()) - kFadeStep));
  player_->setVolume(volume);
  if (volume == 0.0f) {
    timerInvalidate();
    player_->pause();
  }
}

}  // namespace app
