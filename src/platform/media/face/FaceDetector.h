#pragma once
// The platform's face detector: finds the faces of one frame. Implementations
// are not safe for two calls at once; callers run one detection at a time on
// one worker thread.
#include <vector>

#include "platform/media/face/FaceFeature.h"
#include "platform/media/face/FaceImageOrientation.h"

namespace plat {

class PixelBuffer;

class FaceDetector {
 public:
  virtual ~FaceDetector() = default;
  // Faces of `frame` (BGRA or bi-planar), looked for in the picture turned
  // upright by `orientation`; positions in the stored frame (FaceFeature).
  virtual std::vector<FaceFeature> featuresInImage(const PixelBuffer& frame, FaceImageOrientation orientation) = 0;
};

}  // namespace plat
