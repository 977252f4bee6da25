#pragma once
// The looping player of the background music as the shell drives it; the
// platform's audio player stands behind it in the program, a recording
// player in tests.

#include <functional>
#include <memory>
#include <string>

namespace app {

class VXMusicPlayer {
 public:
  virtual ~VXMusicPlayer() = default;
  virtual void prepareToPlay() = 0;
  virtual float volume() const = 0;
  virtual void setVolume(float volume) = 0;
  // -1 loops for ever.
  virtual void setNumberOfLoops(int loops) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
};

// Makes a player for a sound file; null when the file is missing or cannot
// be read.
using VXMusicPlayerFactory = std::function<std::unique_ptr<VXMusicPlayer>(const std::string& path)>;

}  // namespace app
