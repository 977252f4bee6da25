#pragma once
// Keeps a pixel (as 1) when it is at least 0.01 and its 3x3 neighbourhood
// adds up to at least 1.5; everything else becomes 0. The last Canny stage.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class PixWeakPixelInclusionFilter : public Pix3x3TextureSamplingFilter {
 public:
  PixWeakPixelInclusionFilter();
};

}  // namespace pix
