#pragma once
// White where the luminance reaches `threshold`, black elsewhere; alpha is kept.
#include "pix/PixFilter.h"

namespace pix {

class PixLuminanceThresholdFilter : public PixFilter {
 public:
  PixLuminanceThresholdFilter();

  float threshold() const { return threshold_; }
  void setThreshold(float value);

 private:
  float threshold_ = 0.5f;
  GLint thresholdUniform_ = -1;
};

}  // namespace pix
