#pragma once
// One captured frame with its timing, as the capture outputs deliver it.
#include <memory>

#include "platform/media/MediaTime.h"
#include "platform/media/PixelBuffer.h"

namespace plat {

struct SampleBuffer {
  std::shared_ptr<PixelBuffer> imageBuffer;
  MediaTime presentationTime;
  MediaTime duration;
  MediaTime decodeTime;
};

}  // namespace plat
