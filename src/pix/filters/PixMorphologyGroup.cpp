/*
 * Chains two two-pass filters: the group's input enters the first, whose output feeds the second,
 * and the second gives the group's output. The spacing setters keep one value for both members, so
 * both passes sample at the same distance.
 */
#include "pix/filters/PixMorphologyGroup.h"

#include "pix/PixTwoPassTextureSamplingFilter.h"

namespace pix {

PixMorphologyGroup::PixMorphologyGroup(std::shared_ptr<PixTwoPassTextureSamplingFilter> first,
                                       std::shared_ptr<PixTwoPassTextureSamplingFilter> second)
    : first_(std::move(first)), second_(std::move(second)) {
  addFilter(first_);
  addFilter(second_);
  // This order decides the result: erosion first makes an opening, dilation first a closing.
  first_->addTarget(second_);
  setInitialFilters({first_});
  setTerminalFilter(second_);
}

void PixMorphologyGroup::setVerticalTexelSpacing(float spacing) {
  verticalTexelSpacing_ = spacing;
  // Both members take the same spacing; the stored copy only serves the getter.
  first_->setVerticalTexelSpacing(spacing);
  second_->setVerticalTexelSpacing(spacing);
}

void PixMorphologyGroup::setHorizontalTexelSpacing(float spacing) {
  horizontalTexelSpacing_ = spacing;
  first_->setHorizontalTexelSpacing(spacing);
  second_->setHorizontalTexelSpacing(spacing);
}

}  // namespace pix
