#pragma once
// Rotates the hue in YIQ space. `setHue` takes degrees (reduced modulo 360);
// the stored and returned value is in radians.
#include "pix/PixFilter.h"

namespace pix {

class PixHueFilter : public PixFilter {
 public:
  PixHueFilter();

  float hue() const { return hue_; }
  void setHue(float degrees);

 private:
  float hue_ = 0.0f;
  GLint hueAdjustUniform_ = -1;
};

}  // namespace pix
