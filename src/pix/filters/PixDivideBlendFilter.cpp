/*
 * The shared function is placed beside the blend body and called once for each colour channel.
 */
#include "pix/filters/PixDivideBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kDivideBlendFilterFunctions =
    "\nfloat divideChannel(float b, float ba, float o, float oa) {\n  float rest = o * (1.0 - ba) + b * (1.0 - oa);\n"
    "  if (oa == 0.0 || o == 0.0 || b * oa > ba * o) return oa * ba + rest;\n  return b * oa * oa / o + rest;\n}\n";

const char* const kDivideBlendFilterBody =
    "  gl_FragColor = vec4(divideChannel(base.r, base.a, overlay.r, overlay.a),\n"
    "                      divideChannel(base.g, base.a, overlay.g, overlay.a),\n"
    "                      divideChannel(base.b, base.a, overlay.b, overlay.a), overlay.a + base.a - overlay.a * "
    "base.a);\n";
}  // namespace

PixDivideBlendFilter::PixDivideBlendFilter()
    : PixTwoInputFilter(blendShader(kDivideBlendFilterBody, kDivideBlendFilterFunctions)) {}

}  // namespace pix
