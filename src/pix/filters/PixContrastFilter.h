#pragma once
// Scales each channel's distance from mid-grey by `contrast`.
#include "pix/PixFilter.h"

namespace pix {

class PixContrastFilter : public PixFilter {
 public:
  PixContrastFilter();

  float contrast() const { return contrast_; }
  void setContrast(float value);

 private:
  float contrast_ = 1.0f;
  GLint contrastUniform_ = -1;
};

}  // namespace pix
