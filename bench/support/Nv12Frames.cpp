/*
 * Draws count successive frames from one test-pattern source in full-range NV12 and stamps frame i
 * with time i/30, so eight frames span 0 to 7/30 s.
 */
#include "Nv12Frames.h"

#include "platform/media/TestPatternFrameSource.h"

namespace vxbench {

std::vector<std::shared_ptr<plat::SampleBuffer>> makeNv12Frames(int width, int height, int count) {
  plat::TestPatternFrameSource source;
  std::vector<std::shared_ptr<plat::SampleBuffer>> frames;
  for (int i = 0; i < count; ++i) {
    auto sample = std::make_shared<plat::SampleBuffer>();
    sample->imageBuffer = source.nextFrame(plat::kPixelFormat420YpCbCr8BiPlanarFullRange, width, height);
    sample->presentationTime = plat::MediaTime::make(i, 30);
    frames.push_back(sample);
  }
  return frames;
}

}  // namespace vxbench
