#pragma once
// A pencil sketch: dark lines on white where the luminance changes, the line
// darkness the Sobel magnitude times `edgeStrength`. Opaque output.
#include "pix/filters/PixSobelEdgeDetectionFilter.h"

namespace pix {

class PixSketchFilter : public PixSobelEdgeDetectionFilter {
 public:
  PixSketchFilter();
};

}  // namespace pix
