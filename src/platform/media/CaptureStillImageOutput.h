#pragma once
// Takes still pictures at the device's full resolution. A capture runs
// asynchronously on a platform queue; while it runs the output reports
// `isCapturingStillImage`. Tests can hold captures pending or make the next
// one fail.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/media/CaptureOutput.h"
#include "platform/media/PixelBuffer.h"

namespace plat {

class CaptureStillImageOutput : public CaptureOutput {
 public:
  using Handler = std::function<void(const std::shared_ptr<SampleBuffer>& sampleBuffer, const std::optional<Error>& error)>;

  std::vector<uint32_t> availableImageDataPixelFormatTypes() const {
    return {kPixelFormat420YpCbCr8BiPlanarVideoRange, kPixelFormat420YpCbCr8BiPlanarFullRange, kPixelFormat32BGRA};
  }
  uint32_t outputPixelFormat() const { return pixelFormat_; }
  void setOutputPixelFormat(uint32_t format) { pixelFormat_ = format; }
  bool isCapturingStillImage() const;

  // The handler runs on a platform queue with the picture, or with an error.
  void captureStillImageAsynchronously(CaptureConnection* connection, Handler handler);

  // Test controls: hold captures pending until released; fail the next one.
  void holdCaptures(bool hold);
  void failNextCapture(Error error);

 private:
  uint32_t pixelFormat_ = kPixelFormat32BGRA;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  int capturing_ = 0;
  bool hold_ = false;
  std::optional<Error> nextFailure_;
};

}  // namespace plat
