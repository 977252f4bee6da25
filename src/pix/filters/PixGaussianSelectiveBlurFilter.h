#pragma once
// Keeps a circle sharp and blurs the rest, with a soft edge of
// `excludeBlurSize`. The circle is round on screen: the aspect ratio (width /
// height of the input) follows the input size until set explicitly.
#include "pix/filters/PixBlurMaskGroup.h"

namespace pix {

class PixGaussianSelectiveBlurFilter : public PixBlurMaskGroup {
 public:
  PixGaussianSelectiveBlurFilter();

  float excludeCircleRadius() const { return excludeCircleRadius_; }
  void setExcludeCircleRadius(float value);
  PixPoint excludeCirclePoint() const { return excludeCirclePoint_; }
  void setExcludeCirclePoint(PixPoint point);
  float excludeBlurSize() const { return excludeBlurSize_; }
  void setExcludeBlurSize(float value);
  float aspectRatio() const { return aspectRatio_; }
  void setAspectRatio(float value);

  void setInputSize(PixSize size, int textureIndex) override;

 private:
  void uploadAspectRatio(float value);

  float excludeCircleRadius_ = 0.1875f;
  PixPoint excludeCirclePoint_{0.5f, 0.5f};
  float excludeBlurSize_ = 0.09375f;
  float aspectRatio_ = 1.0f;
  bool hasOverriddenAspectRatio_ = false;
  PixSize lastInputSize_;
};

}  // namespace pix
