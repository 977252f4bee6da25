#pragma once
// Magnifies the picture inside a circle around `center`, most at the centre:
// the sampling offset shrinks by (1 - (radius - dist) / radius x scale)^2.
// Negative scales shrink instead.
#include "pix/filters/PixRadialScaleFilter.h"

namespace pix {

class PixBulgeDistortionFilter : public PixRadialScaleFilter {
 public:
  PixBulgeDistortionFilter();
};

}  // namespace pix
