/*
 * Tracks the play position as a base time plus the run loop's clock since play, while the shared
 * mixer makes the sound through one voice per play. Pause, seek and stop end that voice, and play
 * starts a new one at the position computed from base_. A finite loop count also schedules a
 * delayed call at the end of the last pass, which resets the player and tells the delegate.
 */
#include "platform/media/audio/MusicPlayer.h"

#include <cmath>

#include "platform/core/ThreadOwner.h"
#include "platform/media/audio/AudioClip.h"
#include "platform/media/audio/detail/AudioMixer.h"

namespace plat {

Result<std::shared_ptr<MusicPlayer>> MusicPlayer::create(const std::string& path, RunLoop* loop) {
  auto clip = VX_TRY(AudioClip::load(path));
  return withClip(clip, loop);
}

std::shared_ptr<MusicPlayer> MusicPlayer::withClip(std::shared_ptr<AudioClip> clip, RunLoop* loop) {
  // The constructor is private, so players exist only inside shared_ptrs, which play relies on for
  // weak_from_this.
  return std::shared_ptr<MusicPlayer>(new MusicPlayer(std::move(clip), loop ? *loop : RunLoop::main()));
}

MusicPlayer::~MusicPlayer() {
  end_.cancel();
  if (voice_) detail::AudioMixer::shared().stop(voice_);
}

double MusicPlayer::duration() const { return clip_->duration(); }

double MusicPlayer::elapsed() const {
  return playing_ ? base_ + (loop_.now() - startedAt_) : base_;
}

double MusicPlayer::currentTime() const {
  double d = duration();
  if (d <= 0) return 0;
  double e = elapsed();
  // Example: loops 1 and duration 10 give two passes; elapsed 13 reports 3 and elapsed 25 reports
  // 0.
  if (loops_ >= 0 && e >= d * (loops_ + 1)) return 0;
  return std::fmod(e, d);
}

void MusicPlayer::setCurrentTime(double t) {
  bool was = playing_;
  if (was) pause();
  double d = duration();
  // Keeps the current pass: base 23 with duration 10 and t 4 gives 24; t is clamped to the clip's
  // length.
  double pass = d > 0 ? std::floor(base_ / d) : 0;
  base_ = pass * d + std::clamp(t, 0.0, d);
  if (was) play();
}

bool MusicPlayer::play() {
  VX_ASSERT_OWNER(loop_.isCurrentThread(), "MusicPlayer::play used off the thread that drives its loop");
  if (playing_) return true;
  double d = duration();
  if (d <= 0) return false;
  playing_ = true;
  startedAt_ = loop_.now();
  size_t frame = size_t(std::fmod(base_, d) * AudioClip::kSampleRate);
  // Restarts the mixer should still make after this pass: loops 2, duration 10 and base 13 leave
  // 1; -1 means endless.
  int passesLeft = loops_ < 0 ? -1 : std::max(0, loops_ - int(std::floor(base_ / d)));
  voice_ = detail::AudioMixer::shared().start(clip_, frame, passesLeft, volume_);
  if (loops_ >= 0) {
    // Time until the last pass ends, e.g. 10 * 3 - 13 = 17 seconds; the weak pointer keeps a
    // destroyed player from being called.
    double remaining = d * (loops_ + 1) - base_;
    std::weak_ptr<MusicPlayer> self = weak_from_this();
    end_ = loop_.performAfter<MusicPlayer>(std::max(0.0, remaining), self, [](MusicPlayer& p) { p.finished(); });
  }
  return true;
}

void MusicPlayer::pause() {
  VX_ASSERT_OWNER(loop_.isCurrentThread(), "MusicPlayer::pause used off the thread that drives its loop");
  if (!playing_) return;
  // Read before playing_ is cleared, since elapsed adds clock time only while playing.
  base_ = elapsed();
  playing_ = false;
  end_.cancel();
  detail::AudioMixer::shared().stop(voice_);
  voice_ = 0;
}

void MusicPlayer::stop() {
  pause();
  base_ = 0;
}

void MusicPlayer::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (voice_) detail::AudioMixer::shared().setVolume(voice_, volume_);
}

void MusicPlayer::finished() {
  playing_ = false;
  base_ = 0;
  if (voice_) detail::AudioMixer::shared().stop(voice_);
  voice_ = 0;
  // Holds the player alive while the delegate runs, in case the delegate drops the last reference.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->audioPlayerDidFinishPlaying(*this, true);
}

}  // namespace plat
