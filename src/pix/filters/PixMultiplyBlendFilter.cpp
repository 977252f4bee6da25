/*
 * Blends by multiplication, each input showing through the other's transparency, with the body
 * wrapped by the shared blend prelude.
 */
#include "pix/filters/PixMultiplyBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kMultiplyBlendFilterBody =
    "  gl_FragColor = overlay * base + overlay * (1.0 - base.a) + base * (1.0 - overlay.a);\n";
}  // namespace

PixMultiplyBlendFilter::PixMultiplyBlendFilter() : PixTwoInputFilter(blendShader(kMultiplyBlendFilterBody)) {}

}  // namespace pix
