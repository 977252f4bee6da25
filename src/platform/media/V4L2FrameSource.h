#pragma once
// Frames from a V4L2 webcam (YUYV 4:2:2, memory-mapped streaming). The device
// is asked for the requested size; whatever size it grants is scaled to the
// request. 4:2:0 frames are made straight from the YUYV data with integer
// arithmetic; BGRA frames go through an integer YUV-to-RGB conversion. A frame that cannot be read comes back black and the failure is
// logged once. Called on the capture thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/media/FrameSource.h"

namespace plat {

class V4L2FrameSource : public FrameSource {
 public:
  // Opens a video capture device ("/dev/video0"); an error when it is absent
  // or cannot capture YUYV frames.
  static Result<std::shared_ptr<V4L2FrameSource>> open(const std::string& devicePath);
  ~V4L2FrameSource() override;

  std::shared_ptr<PixelBuffer> nextFrame(uint32_t pixelFormat, int width, int height) override;
  void skipFrame() override;

 private:
  explicit V4L2FrameSource(int fd) : fd_(fd) {}
  bool configure(int width, int height);
  void stopStreaming();
  // Takes the next frame off the device and hands its YUYV bytes to `use`
  // (when given) before giving the buffer back. False when none came whole.
  bool readFrame(const std::function<void(const uint8_t* yuyv)>& use);
  std::shared_ptr<PixelBuffer> bgraFrame(const uint8_t* yuyv, int width, int height) const;

  struct Mapping {
    void* start = nullptr;
    size_t length = 0;
  };
  int fd_;
  int requestedWidth_ = 0, requestedHeight_ = 0;
  int width_ = 0, height_ = 0;
  size_t bytesPerLine_ = 0;
  std::vector<Mapping> buffers_;
  bool streaming_ = false;
  bool loggedFailure_ = false;
};

}  // namespace plat
