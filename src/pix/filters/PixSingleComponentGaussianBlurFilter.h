#pragma once
// The Gaussian blur of the red channel only, written to red, green and blue
// with alpha 1: for luminance images, at a quarter of the arithmetic.
#include <string>

#include "pix/filters/PixGaussianBlurFilter.h"

namespace pix {

class PixSingleComponentGaussianBlurFilter : public PixGaussianBlurFilter {
 public:
  PixSingleComponentGaussianBlurFilter();

  static std::string vertexShaderForOptimizedBlurOfRadius(unsigned radius, float sigma);
  static std::string fragmentShaderForOptimizedBlurOfRadius(unsigned radius, float sigma);
  static std::string fragmentShaderForTexelCentreBlurOfRadius(unsigned radius, float sigma);

  void setBlurRadiusInPixels(float radius) override;
};

}  // namespace pix
