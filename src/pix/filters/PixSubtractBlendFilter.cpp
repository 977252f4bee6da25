/*
 * Subtract blend built from blendShader. The overlay's rgb is taken from the base's, for example
 * 0.7 - 0.3 = 0.4, and the base alpha is kept.
 */
#include "pix/filters/PixSubtractBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kSubtractBlendFilterBody = "  gl_FragColor = vec4(base.rgb - overlay.rgb, base.a);\n";
}  // namespace

PixSubtractBlendFilter::PixSubtractBlendFilter() : PixTwoInputFilter(blendShader(kSubtractBlendFilterBody)) {}

}  // namespace pix
