/*
 * Chains a Gaussian blur into a toon filter inside a filter group. Input enters the blur, the blur
 * feeds the toon stage, and the toon stage's output is the group's output. Each getter and setter
 * forwards to the stage that owns the parameter, so the group keeps no copies of its own.
 */
#include "pix/filters/PixSmoothToonFilter.h"

#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixToonFilter.h"

namespace pix {

PixSmoothToonFilter::PixSmoothToonFilter()
    : blurFilter_(std::make_shared<PixGaussianBlurFilter>()), toonFilter_(std::make_shared<PixToonFilter>()) {
  addFilter(blurFilter_);
  addFilter(toonFilter_);
  // This link joins the initial and terminal filters into one path. Without it the toon stage
  // would get no input.
  blurFilter_->addTarget(toonFilter_);
  setInitialFilters({blurFilter_});
  setTerminalFilter(toonFilter_);
  // Defaults are applied through the forwarding setters only after both stages exist: blur radius
  // 2, threshold 0.2 and 10 quantization levels.
  setBlurRadiusInPixels(2.0f);
  setThreshold(0.2f);
  setQuantizationLevels(10.0f);
}

float PixSmoothToonFilter::blurRadiusInPixels() const { return blurFilter_->blurRadiusInPixels(); }
void PixSmoothToonFilter::setBlurRadiusInPixels(float value) { blurFilter_->setBlurRadiusInPixels(value); }
float PixSmoothToonFilter::texelWidth() const { return toonFilter_->texelWidth(); }
void PixSmoothToonFilter::setTexelWidth(float value) { toonFilter_->setTexelWidth(value); }
float PixSmoothToonFilter::texelHeight() const { return toonFilter_->texelHeight(); }
void PixSmoothToonFilter::setTexelHeight(float value) { toonFilter_->setTexelHeight(value); }
float PixSmoothToonFilter::threshold() const { return toonFilter_->threshold(); }
void PixSmoothToonFilter::setThreshold(float value) { toonFilter_->setThreshold(value); }
float PixSmoothToonFilter::quantizationLevels() const { return toonFilter_->quantizationLevels(); }
void PixSmoothToonFilter::setQuantizationLevels(float value) { toonFilter_->setQuantizationLevels(value); }

}  // namespace pix
