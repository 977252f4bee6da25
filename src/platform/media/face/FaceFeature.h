#pragma once
// One detected face as the platform's detector reports it: a box and the
// positions of the eyes and the mouth in pixels of the frame as stored,
// origin at the bottom-left corner (y grows upwards). The left eye is the one
// on the left of the upright picture. A position is meaningful only when its
// flag is set.
#include "platform/gfx/Geometry.h"

namespace plat {

struct FaceFeature {
  Rect bounds;
  bool hasLeftEyePosition = false;
  Point leftEyePosition;
  bool hasRightEyePosition = false;
  Point rightEyePosition;
  bool hasMouthPosition = false;
  Point mouthPosition;
};

}  // namespace plat
