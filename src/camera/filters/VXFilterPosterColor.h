#pragma once
// The red channel picks a colour from the middle row of a colour map
// (input 1). Keeps the input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterPosterColor : public VXFilterTexture6 {
 public:
  VXFilterPosterColor();
};

}  // namespace camera
