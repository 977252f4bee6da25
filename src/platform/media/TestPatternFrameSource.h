#pragma once
// Eight vertical colour bars with a bright square that moves one step per
// frame, so consecutive frames differ. Frames of one size and format are made
// from a cached base picture; only the square's cells change.
#include <map>
#include <mutex>
#include <tuple>

#include "platform/media/FrameSource.h"

namespace plat {

class TestPatternFrameSource : public FrameSource {
 public:
  std::shared_ptr<PixelBuffer> nextFrame(uint32_t pixelFormat, int width, int height) override;

 private:
  std::mutex mutex_;
  uint64_t frameIndex_ = 0;
};

}  // namespace plat
