#pragma once
// The sound track of a movie being written: AAC at the settings' rate and
// channels. Buffers of any rate and channel count are converted, gathered
// and encoded in the encoder's frame size; times count samples.
#include "platform/core/Result.h"
#include "platform/media/AudioBuffer.h"

extern "C" {
struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwrContext;
}

namespace plat::movie_detail {

class AudioEncoder {
 public:
  AudioEncoder() = default;
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  Result<void> open(AVFormatContext* format, int sampleRate, int channels, int bitRate);
  // Appends `buffer`. The first buffer starts the track at `startSeconds`
  // after the session's start (0 when earlier); later ones follow on.
  Result<void> encode(AVFormatContext* format, const AudioBuffer& buffer, double startSeconds);
  Result<void> flush(AVFormatContext* format);
  int sampleRate() const;

 private:
  Result<void> encodeFrames(AVFormatContext* format, bool all);

  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  int inputRate_ = 0, inputChannels_ = 0;
  int64_t nextPts_ = -1;
};

}  // namespace plat::movie_detail
