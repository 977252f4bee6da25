/*
 * Puts the platform music player behind VXMusicPlayer, with each call forwarded unchanged; the
 * factory logs and returns null when no player can be made.
 */
#include "app/VXPlatformMusicPlayer.h"

#include "platform/core/Log.h"
#include "platform/media/audio/MusicPlayer.h"

namespace app {

namespace {

class PlatformMusicPlayer final : public VXMusicPlayer {
 public:
  explicit PlatformMusicPlayer(std::shared_ptr<plat::MusicPlayer> p) : p_(std::move(p)) {}
  void prepareToPlay() override { p_->prepareToPlay(); }
  float volume() const override { return p_->volume(); }
  void setVolume(float v) override { p_->setVolume(v); }
  void setNumberOfLoops(int n) override { p_->setNumberOfLoops(n); }
  void play() override { p_->play(); }
  void pause() override { p_->pause(); }
  void stop() override { p_->stop(); }
  bool isPlaying() const override { return p_->isPlaying(); }

 private:
  std::shared_ptr<plat::MusicPlayer> p_;
};

}  // namespace

std::unique_ptr<VXMusicPlayer> makePlatformMusicPlayer(const std::string& path) {
  auto player = plat::MusicPlayer::create(path);
  // A failed create is logged with its reason and gives no player, so the caller plays no
  // background music.
  if (!player) {
    plat::logf("VXAppDelegate: no background music (%@)", player.error().localizedDescription());
    return nullptr;
  }
  // The wrapper shares ownership of the player that was created.
  return std::make_unique<PlatformMusicPlayer>(*player);
}

}  // namespace app
