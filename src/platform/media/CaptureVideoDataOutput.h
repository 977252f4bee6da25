#pragma once
// Delivers the session's live frames to a delegate on a queue it names, in
// one of the pixel formats it offers: bi-planar 4:2:0 in video or full range,
// or BGRA.
#include <atomic>
#include <vector>

#include "platform/media/CaptureDataOutput.h"
#include "platform/media/PixelBuffer.h"

namespace plat {

class CaptureVideoDataOutput : public CaptureDataOutput {
 public:
  std::vector<uint32_t> availableVideoPixelFormatTypes() const {
    return {kPixelFormat420YpCbCr8BiPlanarVideoRange, kPixelFormat420YpCbCr8BiPlanarFullRange, kPixelFormat32BGRA};
  }
  uint32_t videoPixelFormat() const { return pixelFormat_; }
  void setVideoPixelFormat(uint32_t format) { pixelFormat_ = format; }
  bool alwaysDiscardsLateVideoFrames() const { return discardsLateFrames_; }
  void setAlwaysDiscardsLateVideoFrames(bool value) { discardsLateFrames_ = value; }

 private:
  std::atomic<uint32_t> pixelFormat_{kPixelFormat32BGRA};
  bool discardsLateFrames_ = true;
};

}  // namespace plat
