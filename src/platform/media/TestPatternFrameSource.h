#pragma once
// Eight vertical colour bars with a bright square that moves one step per
// frame, so consecutive frames differ. Frames of one size and format are made
// from a cached base picture (the bars, converted once); each frame copies it
// and converts only the 2 x 2 blocks the square touches, so it costs a copy,
// not a conversion of the whole picture.
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/media/FrameSource.h"

namespace plat {

class TestPatternFrameSource : public FrameSource {
 public:
  TestPatternFrameSource() = default;
  // The pattern standing in for what could not be shown, with the reason.
  explicit TestPatternFrameSource(std::string problem) : problem_(std::move(problem)) {}

  std::shared_ptr<PixelBuffer> nextFrame(uint32_t pixelFormat, int width, int height) override;
  std::string takeProblem() override;

 private:
  std::mutex mutex_;
  std::string problem_;
  uint64_t frameIndex_ = 0;
  // The bars without the square, per format and size; never written again.
  std::map<std::tuple<uint32_t, int, int>, std::shared_ptr<PixelBuffer>> bases_;
};

}  // namespace plat
