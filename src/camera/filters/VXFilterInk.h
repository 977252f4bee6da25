#pragma once
// Ink look: the luminance picks a colour from the first row of a colour map
// (input 1). The result is opaque.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterInk : public VXFilterTexture6 {
 public:
  VXFilterInk();
};

}  // namespace camera
