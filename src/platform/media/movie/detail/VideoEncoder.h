#pragma once
// The video track of a movie being written: BGRA pixel buffers converted to
// 4:2:0 (and scaled to the track's size) and encoded with the best H.264 encoder this FFmpeg has (libx264,
// else any other H.264 encoder, else MPEG-4 part 2). Times are in 1/90000 s.
#include <string>

#include "platform/core/Result.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/PixelBuffer.h"

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;
}

namespace plat::movie_detail {

class VideoEncoder {
 public:
  static constexpr int kTimescale = 90000;

  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The name of the encoder that open() picks.
  static std::string encoderName();
  // Adds the track to `format` and opens the encoder. Width and height must be even.
  Result<void> open(AVFormatContext* format, int width, int height, const AffineTransform& transform);
  // Encodes one frame at `pts`, which must be later than the last one.
  Result<void> encode(AVFormatContext* format, const PixelBuffer& buffer, int64_t pts);
  Result<void> flush(AVFormatContext* format);
  int64_t lastPts() const { return lastPts_; }

 private:
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int64_t lastPts_ = -1;
};

}  // namespace plat::movie_detail
