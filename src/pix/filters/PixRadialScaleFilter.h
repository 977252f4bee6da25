#pragma once
// Shared shape of the bulge and pinch distortions: inside the circle of
// `radius` around `center` (aspect-corrected distance) a point is drawn from
// centre + (point - centre) x factor, the factor given by the member as a
// GLSL expression of `radius`, `scale` and `dist`. Outside, the picture is
// unchanged.
#include <string>

#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixRadialScaleFilter : public PixGeometryFilter {
 public:
  float radius() const { return radius_; }
  void setRadius(float value);
  float scale() const { return scale_; }
  void setScale(float value);
  using PixGeometryFilter::aspectRatio;
  using PixGeometryFilter::center;
  using PixGeometryFilter::setAspectRatio;
  using PixGeometryFilter::setCenter;

 protected:
  PixRadialScaleFilter(const std::string& factorExpression, float radius, float scale);

 private:
  float radius_ = 0;
  float scale_ = 0;
  GLint radiusUniform_ = -1;
  GLint scaleUniform_ = -1;
};

}  // namespace pix
