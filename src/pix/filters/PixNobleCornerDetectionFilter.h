#pragma once
// Corners by Noble's measure, (A * B - C^2) / (A + B); a flat area (A + B = 0) scores 0.
#include "pix/filters/PixHarrisCornerDetectionFilter.h"

namespace pix {

class PixNobleCornerDetectionFilter : public PixHarrisCornerDetectionFilter {
 public:
  PixNobleCornerDetectionFilter();
};

}  // namespace pix
