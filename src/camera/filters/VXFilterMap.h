#pragma once
// Each channel through its own row of a three-row map (input 1): red the
// first, green the middle, blue the last. Keeps the input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterMap : public VXFilterTexture6 {
 public:
  VXFilterMap();
};

}  // namespace camera
