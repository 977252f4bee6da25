#pragma once
// A two-pass, five-tap separable blur that feeds a glow: the first pass
// blurs the red channel into alpha along one axis, the second blurs that
// alpha along the other and screens the image with it. The sample
// coordinates are all made in the vertex shader.
#include "pix/PixTwoPassTextureSamplingFilter.h"

namespace camera {

class VXFilterFastglow : public pix::PixTwoPassTextureSamplingFilter {
 public:
  // Empty texts take this filter's own shaders for their slot.
  VXFilterFastglow(const std::string& firstVertexShader = {}, const std::string& firstFragmentShader = {},
                   const std::string& secondVertexShader = {}, const std::string& secondFragmentShader = {});

  float blurSize() const { return blurSize_; }
  // Sets `blurSize` in both programs (asynchronously on the context queue).
  void setBlurSize(float blurSize);

 private:
  float blurSize_ = 1.0f;
  GLint horizontalBlurSizeUniform_ = -1;
  GLint verticalBlurSizeUniform_ = -1;
};

}  // namespace camera
