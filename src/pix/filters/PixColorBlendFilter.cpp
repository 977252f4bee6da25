/*
 * Hue-and-saturation blend of two inputs, built from the shared non-separable blend functions.
 */
#include "pix/filters/PixColorBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// With overlay alpha 0 the output is the base unchanged.
const char* const kColorBlendFilterBody =
    "  gl_FragColor = vec4(base.rgb * (1.0 - overlay.a) + setLum(overlay.rgb, lum(base.rgb)) * overlay.a, base.a);\n";
}  // namespace

PixColorBlendFilter::PixColorBlendFilter()
    : PixTwoInputFilter(blendShader(kColorBlendFilterBody, kPixNonSeparableBlendFunctions)) {}

}  // namespace pix
