#pragma once
// Gradient magnitude with the Prewitt weights (all neighbours weighted 1).
#include "pix/filters/PixSobelEdgeDetectionFilter.h"

namespace pix {

class PixPrewittEdgeDetectionFilter : public PixSobelEdgeDetectionFilter {
 public:
  PixPrewittEdgeDetectionFilter();
};

}  // namespace pix
