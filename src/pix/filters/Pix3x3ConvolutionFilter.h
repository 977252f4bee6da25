#pragma once
// A 3 x 3 convolution: the first kernel row weighs the top-left, top and
// top-right neighbours, the second the left, centre and right, the third the
// bottom row. Alpha is the centre's.
#include <string>

#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class Pix3x3ConvolutionFilter : public Pix3x3TextureSamplingFilter {
 public:
  Pix3x3ConvolutionFilter();
  // For subclasses with their own fragment shader; the kernel still applies.
  explicit Pix3x3ConvolutionFilter(const std::string& fragmentShader);

  // The convolution shader ending in gl_FragColor = `output`, an expression
  // of resultColor (the weighted sum) and centerColor.
  static std::string fragmentShaderWithOutput(const std::string& output);

  const PixMatrix3x3& convolutionKernel() const { return convolutionKernel_; }
  void setConvolutionKernel(const PixMatrix3x3& kernel);

 private:
  PixMatrix3x3 convolutionKernel_{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  GLint convolutionMatrixUniform_ = -1;
};

}  // namespace pix
