#pragma once
// Warms (temperature below 5000 K) or cools the image and shifts its tint
// along the green-magenta axis of YIQ.
#include "pix/PixFilter.h"

namespace pix {

class PixWhiteBalanceFilter : public PixFilter {
 public:
  PixWhiteBalanceFilter();

  int temperature() const { return temperature_; }
  void setTemperature(int kelvin);
  int tint() const { return tint_; }
  void setTint(int value);
  // What `setTemperature` uploads for `kelvin`.
  static float temperatureUniformValue(int kelvin);

 private:
  int temperature_ = 5000;
  int tint_ = 0;
  GLint temperatureUniform_ = -1;
  GLint tintUniform_ = -1;
};

}  // namespace pix
