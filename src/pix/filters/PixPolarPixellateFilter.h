#pragma once
// Pixellates in polar cells around `center`: rings `pixelSize.width` apart
// (in -1..1 coordinates) and sectors `pixelSize.height` radians wide.
#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixPolarPixellateFilter : public PixGeometryFilter {
 public:
  PixPolarPixellateFilter();

  PixSize pixelSize() const { return pixelSize_; }
  void setPixelSize(PixSize value);
  using PixGeometryFilter::center;
  using PixGeometryFilter::setCenter;

 private:
  PixSize pixelSize_{0.05f, 0.05f};
  GLint pixelSizeUniform_ = -1;
};

}  // namespace pix
