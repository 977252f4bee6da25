#pragma once
// Lays an overlay picture (input 1) over the image by the overlay's alpha.
// Keeps the input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterAlphaBlend : public VXFilterTexture6 {
 public:
  VXFilterAlphaBlend();
};

}  // namespace camera
