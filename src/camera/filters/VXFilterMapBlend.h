#pragma once
// Each channel through a curve image (input 2), the column taken from a
// texture (input 1) sampled where the image is. Keeps the input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterMapBlend : public VXFilterTexture6 {
 public:
  VXFilterMapBlend();
};

}  // namespace camera
