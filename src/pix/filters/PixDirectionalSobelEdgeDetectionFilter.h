#pragma once
// The gradient of the red channel as (magnitude, direction): the direction
// is snapped to one of eight compass points and stored as (n + 1) / 2 in
// green and blue. A flat neighbourhood has no direction: (0, 0), stored 0.5.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class PixDirectionalSobelEdgeDetectionFilter : public Pix3x3TextureSamplingFilter {
 public:
  PixDirectionalSobelEdgeDetectionFilter();
};

}  // namespace pix
