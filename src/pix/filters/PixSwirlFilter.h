#pragma once
// Twists the picture inside the circle of `radius` around `center`: a point
// turns by angle x 8 x p^2 radians, p falling from 1 at the centre to 0 at
// the rim. The circle is measured in texture units (no aspect correction).
#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixSwirlFilter : public PixGeometryFilter {
 public:
  PixSwirlFilter();

  float radius() const { return radius_; }
  void setRadius(float value);
  float angle() const { return angle_; }
  void setAngle(float value);
  using PixGeometryFilter::center;
  using PixGeometryFilter::setCenter;

 private:
  float radius_ = 0.5f;
  float angle_ = 1.0f;
  GLint radiusUniform_ = -1;
  GLint angleUniform_ = -1;
};

}  // namespace pix
