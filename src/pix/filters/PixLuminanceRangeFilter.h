#pragma once
// Pulls every pixel towards mid-grey by its luminance distance from it, times `rangeReductionFactor`.
#include "pix/PixFilter.h"

namespace pix {

class PixLuminanceRangeFilter : public PixFilter {
 public:
  PixLuminanceRangeFilter();

  float rangeReductionFactor() const { return rangeReductionFactor_; }
  void setRangeReductionFactor(float value);

 private:
  float rangeReductionFactor_ = 0.6f;
  GLint rangeReductionUniform_ = -1;
};

}  // namespace pix
