#pragma once
// The frosted-glass look: a desaturated, strongly blurred, contrast-reduced
// copy of the input (saturation -> Gaussian blur -> luminance range). With
// `downsampling` above 1 the first stage renders at the input size divided
// by it, so the blur runs on the smaller image, and the last stage scales
// back to the full size.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixGaussianBlurFilter;
class PixLuminanceRangeFilter;
class PixSaturationFilter;

class PixiOSBlurFilter : public PixFilterGroup {
 public:
  PixiOSBlurFilter();

  float blurRadiusInPixels() const;
  void setBlurRadiusInPixels(float radius);
  float saturation() const;
  void setSaturation(float value);
  float downsampling() const { return downsampling_; }
  // 1 or below renders every stage at the input size again.
  void setDownsampling(float value);

  void setInputSize(PixSize size, int textureIndex) override;

 private:
  std::shared_ptr<PixSaturationFilter> saturationFilter_;
  std::shared_ptr<PixGaussianBlurFilter> blurFilter_;
  std::shared_ptr<PixLuminanceRangeFilter> luminanceRangeFilter_;
  float downsampling_ = 4.0f;
  // The sizes last forced on the stages: forcing again destroys their
  // framebuffers, so it happens only when the size changes.
  PixSize forcedSize_;
};

}  // namespace pix
