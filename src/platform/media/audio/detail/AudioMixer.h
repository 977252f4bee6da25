#pragma once
// The process's sound output: an SDL2 audio device when one opens, mixing
// the playing voices on SDL's audio thread; otherwise nothing is heard and
// the players keep time on the run loop all the same. Thread-safe.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

class AudioClip;

namespace detail {

class AudioMixer {
 public:
  static AudioMixer& shared();
  // Whether a real device is playing the voices.
  bool hasDevice();
  // Starts a voice at `startFrame`; `loops` extra passes (-1 for ever).
  uint64_t start(std::shared_ptr<const AudioClip> clip, size_t startFrame, int loops, float volume);
  void stop(uint64_t voice);
  void setVolume(uint64_t voice, float volume);
  // Closes the device and SDL's audio, ending SDL's audio threads (the
  // mixing thread and the device watcher); nothing is heard afterwards.
  // Runs in the program's shutdown order once the device was tried.
  void close();

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    size_t frame = 0;
    int loops = 0;
    float volume = 1;
  };
  static void callback(void* self, uint8_t* stream, int len);
  void mix(float* out, int frames);
  void openDevice();
  std::mutex mutex_;
  std::map<uint64_t, Voice> voices_;
  uint64_t next_ = 1;
  bool tried_ = false;
  uint32_t device_ = 0;
};

}  // namespace detail
}  // namespace plat
