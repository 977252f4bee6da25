#pragma once
// Black and white against the local mean: 1 where a pixel's luminance is
// at least the box-blurred luminance around it minus 0.05, else 0.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixBoxBlurFilter;

class PixAdaptiveThresholdFilter : public PixFilterGroup {
 public:
  PixAdaptiveThresholdFilter();

  float blurRadiusInPixels() const;
  void setBlurRadiusInPixels(float value);

 private:
  std::shared_ptr<PixBoxBlurFilter> boxBlurFilter_;
};

}  // namespace pix
