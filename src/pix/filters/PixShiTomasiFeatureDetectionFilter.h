#pragma once
// Features by the Shi-Tomasi measure, A + B - sqrt((A - B)^2 + 4 C^2)
// (default sensitivity 1.5).
#include "pix/filters/PixHarrisCornerDetectionFilter.h"

namespace pix {

class PixShiTomasiFeatureDetectionFilter : public PixHarrisCornerDetectionFilter {
 public:
  PixShiTomasiFeatureDetectionFilter();
};

}  // namespace pix
