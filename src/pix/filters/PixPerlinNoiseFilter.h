#pragma once
// Generates classic two-dimensional gradient noise over the frame, `scale`
// lattice cells across, shaded from `colorStart` (noise -1) to
// `colorFinish` (noise 1). The input image is not read.
#include "pix/PixFilter.h"

namespace pix {

class PixPerlinNoiseFilter : public PixFilter {
 public:
  PixPerlinNoiseFilter();

  float scale() const { return scale_; }
  void setScale(float value);
  const PixVector4& colorStart() const { return colorStart_; }
  void setColorStart(const PixVector4& value);
  const PixVector4& colorFinish() const { return colorFinish_; }
  void setColorFinish(const PixVector4& value);

 private:
  float scale_ = 8.0f;
  PixVector4 colorStart_{0.0f, 0.0f, 0.0f, 1.0f};
  PixVector4 colorFinish_{1.0f, 1.0f, 1.0f, 1.0f};
  GLint scaleUniform_ = -1;
  GLint colorStartUniform_ = -1;
  GLint colorFinishUniform_ = -1;
};

}  // namespace pix
