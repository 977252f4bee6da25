/*
 * Builds box-blur shaders from a merged kernel and swaps them in whenever the rounded radius
 * changes; radius 0 falls back to the plain vertex shader and the pass-through fragment shader.
 */
#include "pix/filters/PixBoxBlurFilter.h"

#include <cmath>

#include "pix/filters/PixBlurShaderBuilder.h"

namespace pix {

namespace {

// Pair j sits halfway between texels 2j + 1 and 2j + 2, so one linear fetch
// averages both; every texel of -r..r weighs 1 / (2r + 1).
PixBlurKernel boxKernel(unsigned radius) {
  PixBlurKernel kernel;
  // Radius 4 gives share 1/9 and pairs at 1.5 and 3.5 weighing 2/9 each, so 1/9 + 2 × (2/9 + 2/9)
  // = 1.
  const float share = 1.0f / static_cast<float>(2 * radius + 1);
  kernel.centreWeight = share;
  // The loop covers texels 1..radius only when radius is even, which the setter's rounding and the
  // constructor's 4 keep.
  for (unsigned j = 0; j < radius / 2; ++j) {
    kernel.offsets.push_back(2.0f * static_cast<float>(j) + 1.5f);
    kernel.weights.push_back(2.0f * share);
  }
  return kernel;
}

}  // namespace

std::string PixBoxBlurFilter::vertexShaderForOptimizedBlurOfRadius(unsigned radius) {
  if (radius == 0) return kPixVertexShaderString;
  return PixBlurShaderBuilder::optimizedVertexShader(boxKernel(radius));
}

std::string PixBoxBlurFilter::fragmentShaderForOptimizedBlurOfRadius(unsigned radius) {
  if (radius == 0) return kPixPassthroughFragmentShaderString;
  return PixBlurShaderBuilder::optimizedFragmentShader(boxKernel(radius), PixBlurSampling::Colour);
}

PixBoxBlurFilter::PixBoxBlurFilter()
    : PixGaussianBlurFilter(vertexShaderForOptimizedBlurOfRadius(4), fragmentShaderForOptimizedBlurOfRadius(4)) {
  blurRadiusInPixels_ = 4.0f;
}

void PixBoxBlurFilter::setBlurRadiusInPixels(float radius) {
  // 5 becomes 6 and 3 becomes 4, since std::round takes halves away from zero; an unchanged value
  // skips rebuilding the shaders.
  const float even = 2.0f * std::round(radius / 2.0f);
  if (even == blurRadiusInPixels_) return;
  blurRadiusInPixels_ = even;
  // Zero or negative radii give r = 0 and so the pass-through shaders.
  const unsigned r = even > 0 ? static_cast<unsigned>(even) : 0u;
  switchToVertexShader(vertexShaderForOptimizedBlurOfRadius(r), fragmentShaderForOptimizedBlurOfRadius(r));
}

}  // namespace pix
