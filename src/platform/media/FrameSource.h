#pragma once
// Where a simulated capture device gets its pictures: a test pattern, an
// image file, or a webcam. Called on the capture thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/PixelBuffer.h"

namespace plat {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next picture at `width` x `height` in `pixelFormat` (BGRA or a 420
  // format). The buffer is not written again once returned.
  virtual std::shared_ptr<PixelBuffer> nextFrame(uint32_t pixelFormat, int width, int height) = 0;
  // The frame that would come now is dropped unmade; a source fed by a device
  // takes it off the device so that the next frame is a fresh one.
  virtual void skipFrame() {}
  // Why the source does not show what it was set up to show (a picture file
  // that could not be read, say), for the screen to tell the user once: the
  // first call returns it, later calls return "". Any thread.
  virtual std::string takeProblem() { return {}; }
};

}  // namespace plat
