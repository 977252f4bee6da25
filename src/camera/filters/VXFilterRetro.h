#pragma once
// Retro look: sepia, each channel through a curve image (input 2) indexed by
// a texture (input 1), then mixed back with 30% of the original. Keeps the
// input's alpha.
#include "camera/filters/VXFilterTexture6.h"

namespace camera {

class VXFilterRetro : public VXFilterTexture6 {
 public:
  VXFilterRetro();
};

}  // namespace camera
