#pragma once
// Multiplies alpha by `opacity`.
#include "pix/PixFilter.h"

namespace pix {

class PixOpacityFilter : public PixFilter {
 public:
  PixOpacityFilter();

  float opacity() const { return opacity_; }
  void setOpacity(float value);

 private:
  float opacity_ = 1.0f;
  GLint opacityUniform_ = -1;
};

}  // namespace pix
