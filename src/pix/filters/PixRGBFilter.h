/*
 * Declares the factor accessors, each factor stored beside its uniform location, which stays -1
 * until the constructor looks it up.
 */
#pragma once
// Multiplies each channel by its own factor.
#include "pix/PixFilter.h"

namespace pix {

class PixRGBFilter : public PixFilter {
 public:
  PixRGBFilter();

  float red() const { return red_; }
  void setRed(float value);
  float green() const { return green_; }
  void setGreen(float value);
  float blue() const { return blue_; }
  void setBlue(float value);

 private:
  float red_ = 1.0f;
  GLint redAdjustmentUniform_ = -1;
  float green_ = 1.0f;
  GLint greenAdjustmentUniform_ = -1;
  float blue_ = 1.0f;
  GLint blueAdjustmentUniform_ = -1;
};

}  // namespace pix
