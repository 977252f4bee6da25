/*
 * Builds the linear burn blend from the shared blend shader, filled in with a one-line body.
 */
#include "pix/filters/PixLinearBurnBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// Example: base 0.7 and overlay 0.5 give 0.7 + 0.5 - 1 = 0.2; any pair summing below 1 clamps to
// black.
const char* const kLinearBurnBlendFilterBody =
    "  gl_FragColor = vec4(clamp(base.rgb + overlay.rgb - vec3(1.0), 0.0, 1.0), base.a);\n";
}  // namespace

PixLinearBurnBlendFilter::PixLinearBurnBlendFilter() : PixTwoInputFilter(blendShader(kLinearBurnBlendFilterBody)) {}

}  // namespace pix
