#pragma once
// A run of sound samples: interleaved 32-bit floats in [-1, 1] at a sample
// rate, `channels` values per frame. What microphones deliver and movie
// readers and writers exchange.
#include <cstddef>
#include <vector>

namespace plat {

struct AudioBuffer {
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;

  size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

}  // namespace plat
