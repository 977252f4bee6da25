#pragma once
// An emboss: the 3 x 3 kernel (-2i, -i, 0), (-i, 1, i), (0, i, 2i) for
// intensity i.
#include "pix/filters/Pix3x3ConvolutionFilter.h"

namespace pix {

class PixEmbossFilter : public Pix3x3ConvolutionFilter {
 public:
  PixEmbossFilter();

  float intensity() const { return intensity_; }
  void setIntensity(float intensity);

 private:
  float intensity_ = 1.0f;
};

}  // namespace pix
