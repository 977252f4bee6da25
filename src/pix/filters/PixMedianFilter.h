#pragma once
// The per-channel median of each pixel's 3 x 3 neighbourhood, by a fixed
// min/max exchange network; alpha is 1.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class PixMedianFilter : public Pix3x3TextureSamplingFilter {
 public:
  PixMedianFilter();
};

}  // namespace pix
