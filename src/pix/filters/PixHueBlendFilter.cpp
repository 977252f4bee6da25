/*
 * Puts the overlay's hue on the base's saturation and luminosity through the shared non-separable
 * blend functions, mixed in by overlay alpha; alpha stays the base's.
 */
#include "pix/filters/PixHueBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kHueBlendFilterBody =
    "  vec3 hue = setLum(setSat(overlay.rgb, sat(base.rgb)), lum(base.rgb));\n"
    "  gl_FragColor = vec4(base.rgb * (1.0 - overlay.a) + hue * overlay.a, base.a);\n";
}  // namespace

PixHueBlendFilter::PixHueBlendFilter()
    : PixTwoInputFilter(blendShader(kHueBlendFilterBody, kPixNonSeparableBlendFunctions)) {}

}  // namespace pix
