#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"

#include <cmath>

#include "pix/filters/PixBlurShaderBuilder.h"

namespace pix {

std::string PixSingleComponentGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(unsigned radius, float sigma) {
  return PixGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(radius, sigma);
}

std::string PixSingleComponentGaussianBlurFilter::fragmentShaderForOptimizedBlurOfRadius(unsigned radius,
                                                                                         float sigma) {
  if (radius == 0) return kPixPassthroughFragmentShaderString;
  return PixBlurShaderBuilder::optimizedFragmentShader(PixBlurShaderBuilder::mergedGaussianKernel(radius, sigma),
                                                       PixBlurSampling::RedOnly);
}

PixSingleComponentGaussianBlurFilter::PixSingleComponentGaussianBlurFilter()
    : PixGaussianBlurFilter(vertexShaderForOptimizedBlurOfRadius(4, 2.0f),
                            fragmentShaderForOptimizedBlurOfRadius(4, 2.0f)) {}

void PixSingleComponentGaussianBlurFilter::setBlurRadiusInPixels(float radius) {
  const float sigma = std::round(radius);
  if (sigma == blurRadiusInPixels_) return;
  blurRadiusInPixels_ = sigma;
  const unsigned samplingRadius = radiusForSigma(sigma);
  switchToVertexShader(vertexShaderForOptimizedBlurOfRadius(samplingRadius, sigma),
                       fragmentShaderForOptimizedBlurOfRadius(samplingRadius, sigma));
}

}  // namespace pix
