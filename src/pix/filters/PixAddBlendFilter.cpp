/*
 * Builds the add blend from the shared two-input prelude: a per-channel helper is declared before
 * main, and the body calls it for r, g and b.
 */
#include "pix/filters/PixAddBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kAddBlendFilterFunctions =
    "\nfloat addChannel(float b, float ba, float o, float oa) {\n  float rest = o * (1.0 - ba) + b * (1.0 - oa);\n"
    "  if (o * ba + b * oa >= oa * ba) return oa * ba + rest;\n  return o + b;\n}\n";

const char* const kAddBlendFilterBody =
    "  gl_FragColor = vec4(addChannel(base.r, base.a, overlay.r, overlay.a), addChannel(base.g, base.a, overlay.g, "
    "overlay.a),\n"
    "                      addChannel(base.b, base.a, overlay.b, overlay.a), overlay.a + base.a - overlay.a * "
    "base.a);\n";
}  // namespace

PixAddBlendFilter::PixAddBlendFilter()
    : PixTwoInputFilter(blendShader(kAddBlendFilterBody, kAddBlendFilterFunctions)) {}

}  // namespace pix
