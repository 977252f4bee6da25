/*
 * Builds an opening as a morphology group: an erosion then a dilation, both made with the same
 * radius, with typed accessors for the two stages.
 */
#include "pix/filters/PixOpeningFilter.h"

#include "pix/filters/PixErosionFilter.h"
#include "pix/filters/PixDilationFilter.h"

namespace pix {

PixOpeningFilter::PixOpeningFilter(unsigned radius)
    : PixMorphologyGroup(std::make_shared<PixErosionFilter>(radius), std::make_shared<PixDilationFilter>(radius)) {}

std::shared_ptr<PixErosionFilter> PixOpeningFilter::erosionFilter() const { return std::static_pointer_cast<PixErosionFilter>(first_); }

std::shared_ptr<PixDilationFilter> PixOpeningFilter::dilationFilter() const { return std::static_pointer_cast<PixDilationFilter>(second_); }

}  // namespace pix
