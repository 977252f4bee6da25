#pragma once
// The picture seen through a glass ball of `radius` at `center`: inside the
// ball each point shows where a ray refracted by its surface (index
// `refractiveIndex`) leads; outside is transparent black. The ball's surface
// normal is computed only inside the ball, where its depth is defined.
#include <string>

#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixSphereRefractionFilter : public PixGeometryFilter {
 public:
  PixSphereRefractionFilter();

  float radius() const { return radius_; }
  void setRadius(float value);
  float refractiveIndex() const { return refractiveIndex_; }
  void setRefractiveIndex(float value);
  using PixGeometryFilter::aspectRatio;
  using PixGeometryFilter::center;
  using PixGeometryFilter::setAspectRatio;
  using PixGeometryFilter::setCenter;

 protected:
  // A member with its own look: `insideBody` writes gl_FragColor from the
  // unit normal `sphereNormal` and the refracted ray `refracted`.
  explicit PixSphereRefractionFilter(const std::string& insideBody);

 private:
  float radius_ = 0.25f;
  float refractiveIndex_ = 0.71f;
  GLint radiusUniform_ = -1;
  GLint refractiveIndexUniform_ = -1;
};

}  // namespace pix
