#pragma once
// The Kuwahara oil-paint filter: each pixel takes the mean colour of the
// calmest of the four windows of `radius` that share it. Radius 0 keeps the
// picture. Opaque output.
#include "pix/PixFilter.h"

namespace pix {

class PixKuwaharaFilter : public PixFilter {
 public:
  PixKuwaharaFilter();

  unsigned radius() const { return radius_; }
  void setRadius(unsigned value);

 private:
  unsigned radius_ = 3;
  GLint radiusUniform_ = -1;
};

}  // namespace pix
