#pragma once
// One captured frame, or a run of sound samples, with its timing, as the
// capture outputs and movie readers deliver it.
#include <memory>

#include "platform/media/AudioBuffer.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PixelBuffer.h"

namespace plat {

struct SampleBuffer {
  std::shared_ptr<PixelBuffer> imageBuffer;
  std::shared_ptr<AudioBuffer> audioBuffer;  // sound buffers only
  MediaTime presentationTime;
  MediaTime duration;
  MediaTime decodeTime;

  // A buffer whose data must no longer be used (the phone's
  // invalidation): its last user, done with it, says so.
  void invalidate() { invalidated = true; }
  bool isValid() const { return !invalidated; }
  bool invalidated = false;
};

}  // namespace plat
