/*
 * Wires the three stages into one chain and forwards blur radius and saturation to them. The group
 * itself handles only downsampling: it forces stage sizes from the input size and keeps the last
 * forced size, which setDownsampling clears so that the next input size forces the stages again
 * with the new factor.
 */
#include "pix/filters/PixiOSBlurFilter.h"

#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixLuminanceRangeFilter.h"
#include "pix/filters/PixSaturationFilter.h"

namespace pix {

PixiOSBlurFilter::PixiOSBlurFilter()
    : saturationFilter_(std::make_shared<PixSaturationFilter>()),
      blurFilter_(std::make_shared<PixGaussianBlurFilter>()),
      luminanceRangeFilter_(std::make_shared<PixLuminanceRangeFilter>()) {
  addFilter(saturationFilter_);
  addFilter(blurFilter_);
  addFilter(luminanceRangeFilter_);
  saturationFilter_->addTarget(blurFilter_);
  blurFilter_->addTarget(luminanceRangeFilter_);
  setInitialFilters({saturationFilter_});
  setTerminalFilter(luminanceRangeFilter_);
  setBlurRadiusInPixels(12.0f);
  setSaturation(0.8f);
  setDownsampling(4.0f);
}

float PixiOSBlurFilter::blurRadiusInPixels() const { return blurFilter_->blurRadiusInPixels(); }

void PixiOSBlurFilter::setBlurRadiusInPixels(float radius) { blurFilter_->setBlurRadiusInPixels(radius); }

float PixiOSBlurFilter::saturation() const { return saturationFilter_->saturation(); }

void PixiOSBlurFilter::setSaturation(float value) { saturationFilter_->setSaturation(value); }

void PixiOSBlurFilter::setDownsampling(float value) {
  downsampling_ = value;
  if (forcedSize_.isZero()) return;
  forcedSize_ = {};
  // Only a factor of 1 or below un-forces the stages; a larger one is applied at the next
  // setInputSize.
  if (value <= 1.0f) {
    saturationFilter_->forceProcessingAtSize({});
    luminanceRangeFilter_->forceProcessingAtSize({});
  }
}

void PixiOSBlurFilter::setInputSize(PixSize size, int textureIndex) {
  if (downsampling_ > 1.0f && !size.isZero()) {
    const PixSize rotated = saturationFilter_->rotatedSize(size, textureIndex);
    if (!(rotated == forcedSize_)) {
      forcedSize_ = rotated;
      // A 1920 by 1080 input at factor 4 renders the saturation stage at 480 by 270 and the last
      // stage back at 1920 by 1080.
      saturationFilter_->forceProcessingAtSize({rotated.width / downsampling_, rotated.height / downsampling_});
      luminanceRangeFilter_->forceProcessingAtSize(rotated);
    }
  }
  PixFilterGroup::setInputSize(size, textureIndex);
}

}  // namespace pix
