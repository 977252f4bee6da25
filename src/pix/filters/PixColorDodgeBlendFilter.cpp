/*
 * Color-dodge blend of two inputs; only its body goes to the shared blend shader.
 */
#include "pix/filters/PixColorDodgeBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// The overlay is divided by its alpha clamped to at least 0.01 and the quotient is kept at most
// 0.99. The second form is used where overlay.a × base.a reaches overlay.rgb × base.a + base.rgb ×
// overlay.a, and the first form elsewhere.
const char* const kColorDodgeBlendFilterBody =
    "  vec3 rest = overlay.rgb * (1.0 - base.a) + base.rgb * (1.0 - overlay.a);\n"
    "  vec3 first = vec3(overlay.a * base.a) + rest;\n"
    "  vec3 q = clamp((overlay.rgb / clamp(overlay.a, 0.01, 1.0)) * step(0.0, overlay.a), 0.0, 0.99);\n"
    "  vec3 second = (base.rgb * overlay.a) / (1.0 - q) + rest;\n"
    "  vec3 useSecond = step(overlay.rgb * base.a + base.rgb * overlay.a, vec3(overlay.a * base.a));\n"
    "  gl_FragColor = vec4(mix(first, second, useSecond), 1.0);\n";
}  // namespace

PixColorDodgeBlendFilter::PixColorDodgeBlendFilter() : PixTwoInputFilter(blendShader(kColorDodgeBlendFilterBody)) {}

}  // namespace pix
