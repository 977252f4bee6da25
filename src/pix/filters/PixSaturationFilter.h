#pragma once
// Moves each colour towards (saturation below 1) or away from (above 1) its own luminance.
#include "pix/PixFilter.h"

namespace pix {

class PixSaturationFilter : public PixFilter {
 public:
  PixSaturationFilter();

  float saturation() const { return saturation_; }
  void setSaturation(float value);

 private:
  float saturation_ = 1.0f;
  GLint saturationUniform_ = -1;
};

}  // namespace pix
