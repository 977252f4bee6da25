/*
 * The frame enters both the low-pass stage and the difference blend. The low-pass output feeds the
 * blend's input 1, so the group's output is the frame differenced against its running average. The
 * strength setters forward to the low-pass stage.
 */
#include "pix/filters/PixHighPassFilter.h"

#include "pix/filters/PixDifferenceBlendFilter.h"
#include "pix/filters/PixLowPassFilter.h"

namespace pix {

PixHighPassFilter::PixHighPassFilter()
    : lowPassFilter_(std::make_shared<PixLowPassFilter>()),
      differenceBlendFilter_(std::make_shared<PixDifferenceBlendFilter>()) {
  addFilter(lowPassFilter_);
  addFilter(differenceBlendFilter_);
  lowPassFilter_->addTarget(differenceBlendFilter_, 1);
  setInitialFilters({lowPassFilter_, differenceBlendFilter_});
  setTerminalFilter(differenceBlendFilter_);
  setFilterStrength(0.5f);
}

float PixHighPassFilter::filterStrength() const { return lowPassFilter_->filterStrength(); }

void PixHighPassFilter::setFilterStrength(float value) { lowPassFilter_->setFilterStrength(value); }

}  // namespace pix
