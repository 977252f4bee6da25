#pragma once
// The looping background music with one-second volume fades: 30 steps of
// 1/30 on a 1/30 s timer of the main run loop. At most one fade timer runs;
// each of `playMusic` and `pauseMusic` stops the previous one first, so a
// pause during a fade-in turns into a fade-out from the current volume.
// Main thread.

#include <memory>
#include <string>

#include "app/VXMusicPlayer.h"

namespace plat {
class Timer;
}

namespace app {

class VXBackgroundMusic {
 public:
  // `path` is the music file (may be empty when the bundle has none).
  VXBackgroundMusic(std::string path, VXMusicPlayerFactory factory);
  ~VXBackgroundMusic();

  // Starts the music, or fades it in from the current volume. The first
  // start plays at full volume. Without a readable music file it does nothing.
  void playMusic();
  // Fades the music out and pauses it.
  void pauseMusic();
  // Stops the player outright, without a fade.
  void stopMusic();
  // Stops and drops the running fade timer, if any.
  void timerInvalidate();

  // The player (null before the first `playMusic` or without a music file)
  // and whether a fade is running.
  const VXMusicPlayer* player() const { return player_.get(); }
  bool isFading() const { return timer_ != nullptr; }

 private:
  void fadeIn();
  void fadeOutAndStop();
  std::string path_;
  VXMusicPlayerFactory factory_;
  std::unique_ptr<VXMusicPlayer> player_;
  bool triedToLoad_ = false;
  std::shared_ptr<plat::Timer> timer_;
};

}  // namespace app
