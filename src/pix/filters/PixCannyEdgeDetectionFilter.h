#pragma once
// The Canny edge detector as a chain: luminance -> single-component Gaussian
// blur -> directional Sobel -> directional non-maximum suppression with its
// hysteresis band -> weak-pixel inclusion. Edges come out one pixel wide,
// white on black. The properties live in the stages.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixDirectionalNonMaximumSuppressionFilter;
class PixDirectionalSobelEdgeDetectionFilter;
class PixGrayscaleFilter;
class PixSingleComponentGaussianBlurFilter;
class PixWeakPixelInclusionFilter;

class PixCannyEdgeDetectionFilter : public PixFilterGroup {
 public:
  PixCannyEdgeDetectionFilter();

  float blurRadiusInPixels() const;
  void setBlurRadiusInPixels(float value);
  float blurTexelSpacingMultiplier() const;
  void setBlurTexelSpacingMultiplier(float value);
  // The directional Sobel's sampling step; setting it freezes it against
  // later frame sizes.
  float texelWidth() const;
  void setTexelWidth(float value);
  float texelHeight() const;
  void setTexelHeight(float value);
  float upperThreshold() const;
  void setUpperThreshold(float value);
  float lowerThreshold() const;
  void setLowerThreshold(float value);

  const std::shared_ptr<PixDirectionalNonMaximumSuppressionFilter>& nonMaximumSuppressionFilter() const {
    return nonMaximumSuppressionFilter_;
  }

 private:
  std::shared_ptr<PixGrayscaleFilter> luminanceFilter_;
  std::shared_ptr<PixSingleComponentGaussianBlurFilter> blurFilter_;
  std::shared_ptr<PixDirectionalSobelEdgeDetectionFilter> edgeDetectionFilter_;
  std::shared_ptr<PixDirectionalNonMaximumSuppressionFilter> nonMaximumSuppressionFilter_;
  std::shared_ptr<PixWeakPixelInclusionFilter> weakPixelInclusionFilter_;
};

}  // namespace pix
