#pragma once
// An edge-keeping blur: the Gaussian's two passes with nine fixed taps, each
// neighbour weighted down by its colour distance from the centre times
// `distanceNormalizationFactor`. Setting a blur radius installs plain
// Gaussian sources in place of the bilateral ones.
#include "pix/filters/PixGaussianBlurFilter.h"

namespace pix {

class PixBilateralFilter : public PixGaussianBlurFilter {
 public:
  PixBilateralFilter();

  float distanceNormalizationFactor() const { return distanceNormalizationFactor_; }
  void setDistanceNormalizationFactor(float value);

 private:
  float distanceNormalizationFactor_ = 8.0f;
  GLint firstDistanceNormalizationFactorUniform_ = -1;
  GLint secondDistanceNormalizationFactorUniform_ = -1;
};

}  // namespace pix
