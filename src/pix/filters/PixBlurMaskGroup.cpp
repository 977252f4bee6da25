/*
 * Routes a Gaussian blur into input 1 of a two-input mask filter. Both are initial filters, so the
 * group's input reaches each of them. The blur radius is the blur filter's own, read and written
 * through.
 */
#include "pix/filters/PixBlurMaskGroup.h"

#include "pix/PixTwoInputFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"

namespace pix {

PixBlurMaskGroup::PixBlurMaskGroup(const std::string& maskFragmentShader)
    : blurFilter_(std::make_shared<PixGaussianBlurFilter>()),
      maskFilter_(std::make_shared<PixTwoInputFilter>(maskFragmentShader)) {
  addFilter(blurFilter_);
  addFilter(maskFilter_);
  blurFilter_->addTarget(maskFilter_, 1);
  setInitialFilters({blurFilter_, maskFilter_});
  setTerminalFilter(maskFilter_);
}

float PixBlurMaskGroup::blurRadiusInPixels() const { return blurFilter_->blurRadiusInPixels(); }

void PixBlurMaskGroup::setBlurRadiusInPixels(float radius) { blurFilter_->setBlurRadiusInPixels(radius); }

}  // namespace pix
