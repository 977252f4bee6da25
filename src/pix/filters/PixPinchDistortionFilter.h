#pragma once
// Pinches the picture towards `center`: inside the circle the sampling offset
// grows by 1 + (0.5 - dist) / 0.5 x scale. Negative scales bulge instead.
#include "pix/filters/PixRadialScaleFilter.h"

namespace pix {

class PixPinchDistortionFilter : public PixRadialScaleFilter {
 public:
  PixPinchDistortionFilter();
};

}  // namespace pix
