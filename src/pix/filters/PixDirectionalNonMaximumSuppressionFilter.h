#pragma once
// Thins the directional Sobel's edges: keeps a magnitude only when it is
// not below either neighbour one texel along the gradient's direction, and
// weighs it by where it lies between `lowerThreshold` and `upperThreshold`
// (0 below, 1 above, smooth between). The texel size follows the
// framebuffer until set explicitly.
#include "pix/PixFilter.h"

namespace pix {

class PixDirectionalNonMaximumSuppressionFilter : public PixFilter {
 public:
  PixDirectionalNonMaximumSuppressionFilter();

  float texelWidth() const { return texelWidth_; }
  void setTexelWidth(float value);
  float texelHeight() const { return texelHeight_; }
  void setTexelHeight(float value);
  float upperThreshold() const { return upperThreshold_; }
  void setUpperThreshold(float value);
  float lowerThreshold() const { return lowerThreshold_; }
  void setLowerThreshold(float value);

  void setupFilterForSize(PixSize filterFrameSize) override;

 private:
  float texelWidth_ = 0, texelHeight_ = 0;
  float upperThreshold_ = 0.5f, lowerThreshold_ = 0.1f;
  bool hasOverriddenImageSizeFactor_ = false;
  GLint texelWidthUniform_ = -1, texelHeightUniform_ = -1;
  GLint upperThresholdUniform_ = -1, lowerThresholdUniform_ = -1;
};

}  // namespace pix
