/*
 * Chains dilation into erosion at one shared radius through the morphology group.
 */
#include "pix/filters/PixRGBClosingFilter.h"

#include "pix/filters/PixRGBDilationFilter.h"
#include "pix/filters/PixRGBErosionFilter.h"

namespace pix {

PixRGBClosingFilter::PixRGBClosingFilter(unsigned radius)
    : PixMorphologyGroup(std::make_shared<PixRGBDilationFilter>(radius), std::make_shared<PixRGBErosionFilter>(radius)) {}

// The cast holds because the constructor put erosion in second_ and dilation in first_.
std::shared_ptr<PixRGBErosionFilter> PixRGBClosingFilter::erosionFilter() const { return std::static_pointer_cast<PixRGBErosionFilter>(second_); }

std::shared_ptr<PixRGBDilationFilter> PixRGBClosingFilter::dilationFilter() const { return std::static_pointer_cast<PixRGBDilationFilter>(first_); }

}  // namespace pix
