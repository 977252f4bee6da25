#pragma once
// Pixellates only inside the circle of `radius` (a fraction of the image
// width) around `center`; the rest of the picture is left as it is.
#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixPixellatePositionFilter : public PixGeometryFilter {
 public:
  PixPixellatePositionFilter();

  float fractionalWidthOfAPixel() const { return fractionalWidthOfAPixel_; }
  // Values below one texel are raised to one texel.
  void setFractionalWidthOfAPixel(float value);
  float radius() const { return radius_; }
  void setRadius(float value);
  using PixGeometryFilter::aspectRatio;
  using PixGeometryFilter::center;
  using PixGeometryFilter::setAspectRatio;
  using PixGeometryFilter::setCenter;

 private:
  float fractionalWidthOfAPixel_ = 0.05f;
  float radius_ = 0.25f;
  GLint fractionalWidthOfAPixelUniform_ = -1;
  GLint radiusUniform_ = -1;
};

}  // namespace pix
