/*
 * Chains erosion into dilation at one shared radius through the morphology group.
 */
#include "pix/filters/PixRGBOpeningFilter.h"

#include "pix/filters/PixRGBErosionFilter.h"
#include "pix/filters/PixRGBDilationFilter.h"

namespace pix {

PixRGBOpeningFilter::PixRGBOpeningFilter(unsigned radius)
    : PixMorphologyGroup(std::make_shared<PixRGBErosionFilter>(radius), std::make_shared<PixRGBDilationFilter>(radius)) {}

// The cast holds because the constructor put erosion in first_ and dilation in second_.
std::shared_ptr<PixRGBErosionFilter> PixRGBOpeningFilter::erosionFilter() const { return std::static_pointer_cast<PixRGBErosionFilter>(first_); }

std::shared_ptr<PixRGBDilationFilter> PixRGBOpeningFilter::dilationFilter() const { return std::static_pointer_cast<PixRGBDilationFilter>(second_); }

}  // namespace pix
