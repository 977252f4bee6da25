#pragma once
// Sharpens by pushing each pixel away from its Gaussian-blurred copy:
// rgb = sharp * intensity + blurred * (1 - intensity); intensity 1 changes
// nothing, above 1 sharpens.
#include "pix/filters/PixBlurMaskGroup.h"

namespace pix {

class PixUnsharpMaskFilter : public PixBlurMaskGroup {
 public:
  PixUnsharpMaskFilter();

  float intensity() const { return intensity_; }
  void setIntensity(float value);

 private:
  float intensity_ = 1.0f;
};

}  // namespace pix
