#pragma once
// Over a (2n + 1) x (2n + 1) square, in a vertical then a horizontal pass:
// the per-channel maximum of all four channels. The radius (1..4; 0 counts as 1, above 4 as 4) is fixed
// at creation; the texel spacings of the base stretch the reach.
#include "pix/PixTwoPassTextureSamplingFilter.h"

namespace pix {

class PixRGBDilationFilter : public PixTwoPassTextureSamplingFilter {
 public:
  explicit PixRGBDilationFilter(unsigned radius = 1);
};

}  // namespace pix
