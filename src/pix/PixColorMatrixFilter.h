#pragma once
// A 4 x 4 colour matrix with a strength control: each output channel is the
// dot product of the input colour (r, g, b, a) with one row of the matrix,
// mixed with the input by `intensity`.
#include "pix/PixFilter.h"

namespace pix {

class PixColorMatrixFilter : public PixFilter {
 public:
  PixColorMatrixFilter();

  float intensity() const { return intensity_; }
  void setIntensity(float intensity);
  const PixMatrix4x4& colorMatrix() const { return colorMatrix_; }
  void setColorMatrix(const PixMatrix4x4& matrix);

  static PixMatrix4x4 identityMatrix();

 private:
  PixMatrix4x4 colorMatrix_;
  float intensity_ = 1.0f;
  GLint colorMatrixUniform_ = -1;
  GLint intensityUniform_ = -1;
};

}  // namespace pix
