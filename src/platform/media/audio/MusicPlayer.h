#pragma once
// A player of one sound file, as the phone's audio player: play, pause,
// stop, volume, loop count (-1 for ever), current time and duration, and a
// delegate told when the last loop ends. Time is kept on its run loop's
// clock (the main loop unless one is given), so a silent machine and a real
// device report the same state. Used on the thread that drives that loop
// (checked in debug builds).

#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/core/RunLoop.h"

namespace plat {

class AudioClip;
class MusicPlayer;

class MusicPlayerDelegate {
 public:
  virtual ~MusicPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(MusicPlayer& player, bool successfully) = 0;
};

class MusicPlayer : public std::enable_shared_from_this<MusicPlayer> {
 public:
  static Result<std::shared_ptr<MusicPlayer>> create(const std::string& path, RunLoop* loop = nullptr);
  static std::shared_ptr<MusicPlayer> withClip(std::shared_ptr<AudioClip> clip, RunLoop* loop = nullptr);
  ~MusicPlayer();

  bool prepareToPlay() { return true; }
  bool play();
  void pause();
  // Stops and rewinds.
  void stop();
  bool isPlaying() const { return playing_; }
  float volume() const { return volume_; }
  void setVolume(float v);
  int numberOfLoops() const { return loops_; }
  void setNumberOfLoops(int n) { loops_ = n; }
  double duration() const;
  // Position within the current pass.
  double currentTime() const;
  void setCurrentTime(double t);
  void setDelegate(std::weak_ptr<MusicPlayerDelegate> d) { delegate_ = std::move(d); }

 private:
  MusicPlayer(std::shared_ptr<AudioClip> clip, RunLoop& loop) : loop_(loop), clip_(std::move(clip)) {}
  // Seconds played since the first pass began (across loops).
  double elapsed() const;
  void finished();
  RunLoop& loop_;
  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  float volume_ = 1;
  int loops_ = 0;
  double base_ = 0;       // elapsed when play last started
  double startedAt_ = 0;  // clock time of that start
  uint64_t voice_ = 0;
  DelayedCall end_;
  std::weak_ptr<MusicPlayerDelegate> delegate_;
};

}  // namespace plat
