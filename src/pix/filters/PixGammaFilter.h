#pragma once
// Raises red, green and blue to the power `gamma`.
#include "pix/PixFilter.h"

namespace pix {

class PixGammaFilter : public PixFilter {
 public:
  PixGammaFilter();

  float gamma() const { return gamma_; }
  void setGamma(float value);

 private:
  float gamma_ = 1.0f;
  GLint gammaUniform_ = -1;
};

}  // namespace pix
