/*
 * Lays the overlay over the base with straight alpha, with the body wrapped by the shared blend
 * prelude.
 */
#include "pix/filters/PixNormalBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// When both alphas are 0, d falls back to 1, so the result is black with alpha 0 instead of a
// division by zero.
const char* const kNormalBlendFilterBody =
    "  float a = overlay.a + base.a * (1.0 - overlay.a);\n"
    "  float d = a > 0.0 ? a : 1.0;\n"
    "  gl_FragColor = vec4((overlay.rgb * overlay.a + base.rgb * base.a * (1.0 - overlay.a)) / d, a);\n";
}  // namespace

PixNormalBlendFilter::PixNormalBlendFilter() : PixTwoInputFilter(blendShader(kNormalBlendFilterBody)) {}

}  // namespace pix
