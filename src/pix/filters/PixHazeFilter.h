#pragma once
// Removes (positive distance) or adds (negative) a haze that may grow down
// the frame: d = y * slope + distance, every component becomes
// (c - d) / (1 - d). Where d reaches 1 the quotient has no value; there the
// result is its limit from below (components at full value stay 1, the
// others go to 0) instead of whatever the GPU makes of a division by zero.
#include "pix/PixFilter.h"

namespace pix {

class PixHazeFilter : public PixFilter {
 public:
  PixHazeFilter();

  float distance() const { return distance_; }
  void setDistance(float value);
  float slope() const { return slope_; }
  void setSlope(float value);

 private:
  float distance_ = 0.2f;
  float slope_ = 0.0f;
  GLint hazeDistanceUniform_ = -1;
  GLint slopeUniform_ = -1;
};

}  // namespace pix
