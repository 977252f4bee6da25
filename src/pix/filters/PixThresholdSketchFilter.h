#pragma once
// A hard-edged sketch: black where the full Sobel magnitude of the luminance
// (times `edgeStrength`) reaches `threshold`, white elsewhere. Opaque output.
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"

namespace pix {

class PixThresholdSketchFilter : public PixThresholdEdgeDetectionFilter {
 public:
  PixThresholdSketchFilter();
};

}  // namespace pix
