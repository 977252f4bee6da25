#pragma once
// Multiplies red, green and blue by 2 to the power `exposure` (in stops).
#include "pix/PixFilter.h"

namespace pix {

class PixExposureFilter : public PixFilter {
 public:
  PixExposureFilter();

  float exposure() const { return exposure_; }
  void setExposure(float value);

 private:
  float exposure_ = 0.0f;
  GLint exposureUniform_ = -1;
};

}  // namespace pix
