#pragma once
// Stretches the picture away from `center` along each axis: near the centre
// the picture is magnified twice, further out (a quarter of the frame and
// beyond) it blends back to its own scale.
#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixStretchDistortionFilter : public PixGeometryFilter {
 public:
  PixStretchDistortionFilter();

  using PixGeometryFilter::center;
  using PixGeometryFilter::setCenter;
};

}  // namespace pix
