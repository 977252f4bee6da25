/*
 * With both inputs opaque the body reduces to min(overlay, base) per channel; for example, base
 * 0.7 and overlay 0.4 give 0.4.
 */
#include "pix/filters/PixDarkenBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kDarkenBlendFilterBody =
    "  gl_FragColor = vec4(min(overlay.rgb * base.a, base.rgb * overlay.a) + overlay.rgb * (1.0 - base.a) +\n"
    "                          base.rgb * (1.0 - overlay.a),\n"
    "                      1.0);\n";
}  // namespace

PixDarkenBlendFilter::PixDarkenBlendFilter() : PixTwoInputFilter(blendShader(kDarkenBlendFilterBody)) {}

}  // namespace pix
