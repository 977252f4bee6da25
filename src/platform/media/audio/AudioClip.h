#pragma once
// A decoded sound: 44.1 kHz stereo float samples of a whole file (WAV, MP3
// or anything else FFmpeg reads). Decoded once, shared by the players.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace plat {

inline constexpr const char* kAudioErrorDomain = "VXAudioErrorDomain";

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  static Result<std::shared_ptr<AudioClip>> load(const std::string& path);
  // A clip of `seconds` of silence (for tests and placeholders).
  static std::shared_ptr<AudioClip> silence(double seconds);

  const std::vector<float>& samples() const { return samples_; }  // interleaved L, R
  size_t frameCount() const { return samples_.size() / kChannels; }
  double duration() const { return double(frameCount()) / kSampleRate; }

 private:
  std::vector<float> samples_;
};

}  // namespace plat
