#pragma once
// Keeps a pixel's colour where its red channel is a local maximum of the
// 3x3 neighbourhood, black elsewhere; alpha 1.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class PixNonMaximumSuppressionFilter : public Pix3x3TextureSamplingFilter {
 public:
  PixNonMaximumSuppressionFilter();
};

}  // namespace pix
