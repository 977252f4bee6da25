/*
 * Builds Gaussian blur shaders that sample only the red channel and swaps them in when the blur
 * radius changes. The vertex shaders are those of the full-colour blur. The fragment shaders come
 * from PixBlurShaderBuilder with red-only sampling, one pair for the optimized path and one for
 * texel-centre sampling. The constructor starts both pairs at radius 4 and sigma 2.
 */
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"

#include <cmath>

#include "pix/filters/PixBlurShaderBuilder.h"

namespace pix {

std::string PixSingleComponentGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(unsigned radius, float sigma) {
  return PixGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(radius, sigma);
}

std::string PixSingleComponentGaussianBlurFilter::fragmentShaderForOptimizedBlurOfRadius(unsigned radius,
                                                                                         float sigma) {
  // A zero radius means no blur, so the passthrough fragment shader is returned instead of a
  // kernel.
  if (radius == 0) return kPixPassthroughFragmentShaderString;
  return PixBlurShaderBuilder::optimizedFragmentShader(PixBlurShaderBuilder::mergedGaussianKernel(radius, sigma),
                                                       PixBlurSampling::RedOnly);
}

std::string PixSingleComponentGaussianBlurFilter::fragmentShaderForTexelCentreBlurOfRadius(unsigned radius,
                                                                                           float sigma) {
  return PixBlurShaderBuilder::optimizedFragmentShader(PixBlurShaderBuilder::texelGaussianKernel(radius, sigma),
                                                       PixBlurSampling::RedOnly);
}

PixSingleComponentGaussianBlurFilter::PixSingleComponentGaussianBlurFilter()
    : PixGaussianBlurFilter(vertexShaderForOptimizedBlurOfRadius(4, 2.0f),
                            fragmentShaderForOptimizedBlurOfRadius(4, 2.0f)) {
  // The texel-centre pair is installed alongside the optimized pair, so both sampling modes start
  // at the same radius and sigma.
  setTexelCentreShaders(vertexShaderForTexelCentreBlurOfRadius(4, 2.0f),
                        fragmentShaderForTexelCentreBlurOfRadius(4, 2.0f));
}

void PixSingleComponentGaussianBlurFilter::setBlurRadiusInPixels(float radius) {
  // The sigma is the requested radius rounded to whole pixels. So 2.4 and 2.0 both give sigma 2,
  // and the early return skips rebuilding identical shaders.
  const float sigma = std::round(radius);
  if (sigma == blurRadiusInPixels_) return;
  blurRadiusInPixels_ = sigma;
  const unsigned samplingRadius = radiusForSigma(sigma);
  switchToVertexShader(vertexShaderForOptimizedBlurOfRadius(samplingRadius, sigma),
                       fragmentShaderForOptimizedBlurOfRadius(samplingRadius, sigma));
  // The texel-centre shaders are replaced only for a positive sampling radius. At radius 0 the
  // previous pair stays in place.
  if (samplingRadius > 0)
    setTexelCentreShaders(vertexShaderForTexelCentreBlurOfRadius(samplingRadius, sigma),
                          fragmentShaderForTexelCentreBlurOfRadius(samplingRadius, sigma));
}

}  // namespace pix
