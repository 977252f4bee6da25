#pragma once
// Delivers the session's live frames to a delegate on a queue it names, in
// one of the pixel formats it offers: bi-planar 4:2:0 in video or full range,
// or BGRA.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/GlobalQueue.h"
#include "platform/media/CaptureOutput.h"
#include "platform/media/PixelBuffer.h"

namespace plat {

class CaptureVideoDataOutput : public CaptureOutput {
 public:
  std::vector<uint32_t> availableVideoPixelFormatTypes() const {
    return {kPixelFormat420YpCbCr8BiPlanarVideoRange, kPixelFormat420YpCbCr8BiPlanarFullRange, kPixelFormat32BGRA};
  }
  uint32_t videoPixelFormat() const { return pixelFormat_; }
  void setVideoPixelFormat(uint32_t format) { pixelFormat_ = format; }
  bool alwaysDiscardsLateVideoFrames() const { return discardsLateFrames_; }
  void setAlwaysDiscardsLateVideoFrames(bool value) { discardsLateFrames_ = value; }

  // The delegate is held weakly: a frame never reaches a destroyed delegate.
  void setSampleBufferDelegate(std::weak_ptr<CaptureSampleBufferDelegate> delegate, GlobalQueue* queue);
  // Hands one frame to the delegate: on its queue, returning at once
  // (`wait` false) or when the delegate has returned (`wait` true).
  void deliver(const std::shared_ptr<SampleBuffer>& sampleBuffer, bool wait);
  bool hasDelegate() const;
  // Whether the delegate would take a frame now (see wantsSampleBuffer).
  bool delegateWantsFrame() const;

 private:
  std::atomic<uint32_t> pixelFormat_{kPixelFormat32BGRA};
  bool discardsLateFrames_ = true;
  mutable std::mutex mutex_;
  std::weak_ptr<CaptureSampleBufferDelegate> delegate_;
  GlobalQueue* queue_ = nullptr;
};

}  // namespace plat
