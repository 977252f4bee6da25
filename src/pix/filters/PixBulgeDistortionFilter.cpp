#include "pix/filters/PixBulgeDistortionFilter.h"

namespace pix {

// Passes the squared bulge factor expression and the defaults 0.25 and 0.5 to the radial-scale
// base.
PixBulgeDistortionFilter::PixBulgeDistortionFilter()
    : PixRadialScaleFilter("(1.0 - (radius - dist) / radius * scale) * (1.0 - (radius - dist) / radius * scale)",
                           0.25f, 0.5f) {}

}  // namespace pix
