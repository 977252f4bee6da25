#pragma once
// Blurs along a direction: nine taps at -4..4 steps of `blurSize` texels at
// `blurAngle` degrees, the step measured in units of the input width.
#include "pix/PixFilter.h"

namespace pix {

class PixMotionBlurFilter : public PixFilter {
 public:
  PixMotionBlurFilter();

  float blurSize() const { return blurSize_; }
  void setBlurSize(float value);
  float blurAngle() const { return blurAngle_; }
  void setBlurAngle(float degrees);
  // The step last uploaded, in texture coordinates.
  PixPoint directionalTexelStep() const { return step_; }

  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;

 private:
  void recalculateTexelOffsets();

  float blurSize_ = 2.5f;
  float blurAngle_ = 0.0f;
  PixPoint step_;
  GLint directionalTexelStepUniform_ = -1;
};

}  // namespace pix
