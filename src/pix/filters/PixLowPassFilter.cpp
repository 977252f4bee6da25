/*
 * Wires a dissolve and a one-frame buffer into a loop: the dissolve's output goes to the buffer,
 * and the buffer feeds it back into the dissolve's input 1. Only the dissolve faces outward, as
 * both entry and exit.
 */
#include "pix/filters/PixLowPassFilter.h"

#include "pix/filters/PixBuffer.h"
#include "pix/filters/PixDissolveBlendFilter.h"

namespace pix {

PixLowPassFilter::PixLowPassFilter()
    : dissolveBlendFilter_(std::make_shared<PixDissolveBlendFilter>()), bufferFilter_(std::make_shared<PixBuffer>()) {
  addFilter(dissolveBlendFilter_);
  addFilter(bufferFilter_);
  dissolveBlendFilter_->addTarget(bufferFilter_);
  bufferFilter_->addTarget(dissolveBlendFilter_, 1);
  // Input 1 only ever comes from the dissolve's own earlier output, so the dissolve must not wait
  // for it before drawing.
  dissolveBlendFilter_->disableSecondFrameCheck();
  setInitialFilters({dissolveBlendFilter_});
  setTerminalFilter(dissolveBlendFilter_);
  // At 0.5 each output is half the new frame and half the previous output.
  setFilterStrength(0.5f);
}

PixLowPassFilter::~PixLowPassFilter() { bufferFilter_->removeAllTargets(); }

float PixLowPassFilter::filterStrength() const { return dissolveBlendFilter_->mix(); }

void PixLowPassFilter::setFilterStrength(float value) { dissolveBlendFilter_->setMix(value); }

}  // namespace pix
