#pragma once
// Cartoon shading of a Gaussian-blurred copy, so that fine texture draws no
// outlines. Its parameters are those of its two stages, read back from them.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixGaussianBlurFilter;
class PixToonFilter;

class PixSmoothToonFilter : public PixFilterGroup {
 public:
  PixSmoothToonFilter();

  float blurRadiusInPixels() const;
  void setBlurRadiusInPixels(float value);
  float texelWidth() const;
  void setTexelWidth(float value);
  float texelHeight() const;
  void setTexelHeight(float value);
  float threshold() const;
  void setThreshold(float value);
  float quantizationLevels() const;
  void setQuantizationLevels(float value);

 private:
  std::shared_ptr<PixGaussianBlurFilter> blurFilter_;
  std::shared_ptr<PixToonFilter> toonFilter_;
};

}  // namespace pix
