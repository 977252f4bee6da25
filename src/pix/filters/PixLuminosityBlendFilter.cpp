/*
 * Builds the luminosity blend from the blend shader plus the non-separable helper functions, which
 * provide lum and setLum.
 */
#include "pix/filters/PixLuminosityBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// Overlay alpha 0 leaves the base as it is; alpha 1 takes the base colour at the overlay's
// luminance.
const char* const kLuminosityBlendFilterBody =
    "  gl_FragColor = vec4(base.rgb * (1.0 - overlay.a) + setLum(base.rgb, lum(overlay.rgb)) * overlay.a, base.a);\n";
}  // namespace

PixLuminosityBlendFilter::PixLuminosityBlendFilter()
    : PixTwoInputFilter(blendShader(kLuminosityBlendFilterBody, kPixNonSeparableBlendFunctions)) {}

}  // namespace pix
