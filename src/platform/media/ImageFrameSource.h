#pragma once
// Every frame is one still picture (an image file), scaled to the requested
// size. The converted picture is cached per size and format and handed out
// again; buffers are never written after they are handed on, so sharing is safe.
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Result.h"
#include "platform/media/FrameSource.h"

namespace plat {

class ImageFrameSource : public FrameSource {
 public:
  // Loads a PNG or JPEG file.
  static Result<std::shared_ptr<ImageFrameSource>> load(const std::string& path);
  // A picture file as a camera's sensor sees it: the portrait screen shows
  // sensor frames turned a quarter clockwise, so the picture is turned a
  // quarter the other way, and it is scaled once, on load, to `width` x
  // `height` (the largest frame the camera makes). The decoded file is
  // dropped at once, so the picture costs its decoded size plus one frame,
  // and then one frame. A picture under 16 pixels a side would show a flat
  // frame and is refused.
  static Result<std::shared_ptr<ImageFrameSource>> loadSensorPicture(const std::string& path, int width, int height);
  static constexpr int kMinPictureSide = 16;
  // From straight-alpha RGBA rows.
  ImageFrameSource(std::vector<uint8_t> rgba, int width, int height);

  std::shared_ptr<PixelBuffer> nextFrame(uint32_t pixelFormat, int width, int height) override;

 private:
  std::vector<uint8_t> rgba_;
  int width_;
  int height_;
  std::mutex mutex_;
  std::map<std::tuple<uint32_t, int, int>, std::shared_ptr<PixelBuffer>> cache_;
};

}  // namespace plat
