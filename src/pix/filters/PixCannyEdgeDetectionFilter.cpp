/*
 * Builds the five Canny stages, wires them into a single chain inside the group and forwards each
 * property to the stage that owns it, so the accessors hold no state of their own. Input enters at
 * the luminance filter and leaves from weak-pixel inclusion.
 */
#include "pix/filters/PixCannyEdgeDetectionFilter.h"

#include "pix/PixGrayscaleFilter.h"
#include "pix/filters/PixDirectionalNonMaximumSuppressionFilter.h"
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"
#include "pix/filters/PixWeakPixelInclusionFilter.h"

namespace pix {

PixCannyEdgeDetectionFilter::PixCannyEdgeDetectionFilter()
    : luminanceFilter_(std::make_shared<PixGrayscaleFilter>()),
      blurFilter_(std::make_shared<PixSingleComponentGaussianBlurFilter>()),
      edgeDetectionFilter_(std::make_shared<PixDirectionalSobelEdgeDetectionFilter>()),
      nonMaximumSuppressionFilter_(std::make_shared<PixDirectionalNonMaximumSuppressionFilter>()),
      weakPixelInclusionFilter_(std::make_shared<PixWeakPixelInclusionFilter>()) {
  // Registering the stages makes them part of the group; the addTarget calls below then fix the
  // order in which frames pass through them.
  addFilter(luminanceFilter_);
  addFilter(blurFilter_);
  addFilter(edgeDetectionFilter_);
  addFilter(nonMaximumSuppressionFilter_);
  addFilter(weakPixelInclusionFilter_);
  luminanceFilter_->addTarget(blurFilter_);
  blurFilter_->addTarget(edgeDetectionFilter_);
  edgeDetectionFilter_->addTarget(nonMaximumSuppressionFilter_);
  nonMaximumSuppressionFilter_->addTarget(weakPixelInclusionFilter_);
  // Only the luminance stage receives the group's input, and only weak-pixel inclusion feeds the
  // group's targets.
  setInitialFilters({luminanceFilter_});
  setTerminalFilter(weakPixelInclusionFilter_);
  // Defaults go through the setters so each stage's uniforms get uploaded; the lower threshold 0.1
  // stays below the upper 0.4.
  setBlurRadiusInPixels(2.0f);
  setBlurTexelSpacingMultiplier(1.0f);
  setUpperThreshold(0.4f);
  setLowerThreshold(0.1f);
}

float PixCannyEdgeDetectionFilter::blurRadiusInPixels() const { return blurFilter_->blurRadiusInPixels(); }
void PixCannyEdgeDetectionFilter::setBlurRadiusInPixels(float value) { blurFilter_->setBlurRadiusInPixels(value); }
float PixCannyEdgeDetectionFilter::blurTexelSpacingMultiplier() const { return blurFilter_->texelSpacingMultiplier(); }
void PixCannyEdgeDetectionFilter::setBlurTexelSpacingMultiplier(float value) {
  blurFilter_->setTexelSpacingMultiplier(value);
}
// Texel size reaches the Sobel stage only.
float PixCannyEdgeDetectionFilter::texelWidth() const { return edgeDetectionFilter_->texelWidth(); }
void PixCannyEdgeDetectionFilter::setTexelWidth(float value) { edgeDetectionFilter_->setTexelWidth(value); }
float PixCannyEdgeDetectionFilter::texelHeight() const { return edgeDetectionFilter_->texelHeight(); }
void PixCannyEdgeDetectionFilter::setTexelHeight(float value) { edgeDetectionFilter_->setTexelHeight(value); }
// Both thresholds live on the non-maximum suppression stage, which applies the hysteresis band.
float PixCannyEdgeDetectionFilter::upperThreshold() const { return nonMaximumSuppressionFilter_->upperThreshold(); }
void PixCannyEdgeDetectionFilter::setUpperThreshold(float value) {
  nonMaximumSuppressionFilter_->setUpperThreshold(value);
}
float PixCannyEdgeDetectionFilter::lowerThreshold() const { return nonMaximumSuppressionFilter_->lowerThreshold(); }
void PixCannyEdgeDetectionFilter::setLowerThreshold(float value) {
  nonMaximumSuppressionFilter_->setLowerThreshold(value);
}

}  // namespace pix
