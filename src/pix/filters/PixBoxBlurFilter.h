#pragma once
// A box blur on the Gaussian's two passes: every texel within the radius
// counts the same. The radius is always even (twice the nearest whole number
// to half the requested size); sigma plays no part.
#include "pix/filters/PixGaussianBlurFilter.h"

namespace pix {

class PixBoxBlurFilter : public PixGaussianBlurFilter {
 public:
  PixBoxBlurFilter();

  static std::string vertexShaderForOptimizedBlurOfRadius(unsigned radius);
  static std::string fragmentShaderForOptimizedBlurOfRadius(unsigned radius);

  void setBlurRadiusInPixels(float radius) override;
};

}  // namespace pix
