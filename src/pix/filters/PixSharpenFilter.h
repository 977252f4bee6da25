#pragma once
// Unsharp-style sharpening with the four direct neighbours: centre times
// (1 + 4 sharpness) minus sharpness times their sum.
#include "pix/PixFilter.h"

namespace pix {

class PixSharpenFilter : public PixFilter {
 public:
  PixSharpenFilter();

  float sharpness() const { return sharpness_; }
  void setSharpness(float value);
  void setupFilterForSize(PixSize size) override;

 private:
  float sharpness_ = 0.0f;
  GLint sharpnessUniform_ = -1;
  GLint imageWidthFactorUniform_ = -1;
  GLint imageHeightFactorUniform_ = -1;
};

}  // namespace pix
