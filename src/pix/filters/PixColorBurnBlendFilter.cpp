/*
 * Color-burn blend of two inputs, using a burn helper on each channel.
 */
#include "pix/filters/PixColorBurnBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// b = 0.8 and o = 0.5 give 1 - 0.2 / 0.5 = 0.6; o = 0 skips the division and returns 0 unless b is
// 1.
const char* const kColorBurnBlendFilterFunctions =
    "\nfloat burn(float b, float o) {\n  if (o > 0.0) return 1.0 - (1.0 - b) / o;\n  return b < 1.0 ? 0.0 : 1.0;\n}\n";

const char* const kColorBurnBlendFilterBody =
    "  gl_FragColor = vec4(burn(base.r, overlay.r), burn(base.g, overlay.g), burn(base.b, overlay.b),\n"
    "                      burn(base.a, overlay.a));\n";
}  // namespace

PixColorBurnBlendFilter::PixColorBurnBlendFilter()
    : PixTwoInputFilter(blendShader(kColorBurnBlendFilterBody, kColorBurnBlendFilterFunctions)) {}

}  // namespace pix
