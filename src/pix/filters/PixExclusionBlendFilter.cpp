/*
 * With both layers opaque the result is o + b - 2ob: a base of 0.5 gives 0.5 for any overlay, and
 * a white overlay inverts the base.
 */
#include "pix/filters/PixExclusionBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kExclusionBlendFilterBody =
    "  gl_FragColor = vec4(overlay.rgb * base.a + base.rgb * overlay.a - 2.0 * overlay.rgb * base.rgb +\n"
    "                          overlay.rgb * (1.0 - base.a) + base.rgb * (1.0 - overlay.a),\n"
    "                      base.a);\n";
}  // namespace

PixExclusionBlendFilter::PixExclusionBlendFilter() : PixTwoInputFilter(blendShader(kExclusionBlendFilterBody)) {}

}  // namespace pix
