#pragma once
// Fresh look: a third of the way to grey, then each channel through a fixed
// column of a curve image (input 1). Keeps the input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterFresh : public VXFilterTexture6 {
 public:
  VXFilterFresh();
};

}  // namespace camera
