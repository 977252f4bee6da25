/*
 * Saturation blend assembled from the shared blend shader plus the non-separable helper functions.
 */
#include "pix/filters/PixSaturationBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// Saturation comes from the overlay, then luminance is restored from the base.
const char* const kSaturationBlendFilterBody =
    "  vec3 saturated = setLum(setSat(base.rgb, sat(overlay.rgb)), lum(base.rgb));\n"
    "  gl_FragColor = vec4(base.rgb * (1.0 - overlay.a) + saturated * overlay.a, base.a);\n";
}  // namespace

PixSaturationBlendFilter::PixSaturationBlendFilter()
    : PixTwoInputFilter(blendShader(kSaturationBlendFilterBody, kPixNonSeparableBlendFunctions)) {}

}  // namespace pix
