#pragma once
// The structure-tensor input of the corner detectors: (Dx^2, Dy^2,
// (Dx * Dy + 1) / 2, 1) from Prewitt-weighted derivatives of the luminance.
#include "pix/filters/PixSobelEdgeDetectionFilter.h"

namespace pix {

class PixXYDerivativeFilter : public PixSobelEdgeDetectionFilter {
 public:
  PixXYDerivativeFilter();
};

}  // namespace pix
