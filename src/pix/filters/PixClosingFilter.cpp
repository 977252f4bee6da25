/*
 * Pairs a dilation and an erosion of the same radius in the morphology group.
 */
#include "pix/filters/PixClosingFilter.h"

#include "pix/filters/PixDilationFilter.h"
#include "pix/filters/PixErosionFilter.h"

namespace pix {

// Dilation is stored first and erosion second; the static casts in the accessors depend on that
// order.
PixClosingFilter::PixClosingFilter(unsigned radius)
    : PixMorphologyGroup(std::make_shared<PixDilationFilter>(radius), std::make_shared<PixErosionFilter>(radius)) {}

std::shared_ptr<PixErosionFilter> PixClosingFilter::erosionFilter() const { return std::static_pointer_cast<PixErosionFilter>(second_); }

std::shared_ptr<PixDilationFilter> PixClosingFilter::dilationFilter() const { return std::static_pointer_cast<PixDilationFilter>(first_); }

}  // namespace pix
