/*
 * Builds the lookup filter by running the VXFilterTexture6 base with the lookup fragment shader.
 */
#include "camera/VXFilterLookup.h"

#include "pix/filters/PixLookupFilter.h"

namespace camera {

VXFilterLookup::VXFilterLookup() : VXFilterTexture6(pix::PixLookupFilter::fragmentShader()) {}

}  // namespace camera
