#pragma once
// The face guide of a pose, as fractions of the document size.

#include <cstdint>

#include "platform/gfx/Geometry.h"

namespace pose {

struct VXPoseFace {
  bool faceSupport = false;
  plat::Point leftEyePosition;
  plat::Point rightEyePosition;
  plat::Point mouthPosition;
  // 0 nothing, 1 mouth, 2 eyes.
  int32_t track = 0;
};

}  // namespace pose
