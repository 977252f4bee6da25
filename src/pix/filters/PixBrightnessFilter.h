#pragma once
// Adds `brightness` to red, green and blue.
#include "pix/PixFilter.h"

namespace pix {

class PixBrightnessFilter : public PixFilter {
 public:
  PixBrightnessFilter();

  float brightness() const { return brightness_; }
  void setBrightness(float value);

 private:
  float brightness_ = 0.0f;
  GLint brightnessUniform_ = -1;
};

}  // namespace pix
