/*
 * Fixes the radial factor for pinching, starting at radius 1.0 and scale 0.5.
 */
#include "pix/filters/PixPinchDistortionFilter.h"

namespace pix {

PixPinchDistortionFilter::PixPinchDistortionFilter()
    : PixRadialScaleFilter("1.0 + (0.5 - dist) / 0.5 * scale", 1.0f, 0.5f) {}

}  // namespace pix
