/*
 * Screen blend on the shared blend shader; for inputs in 0..1, alpha too ends at least either
 * input's.
 */
#include "pix/filters/PixScreenBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kScreenBlendFilterBody = "  gl_FragColor = vec4(1.0) - (vec4(1.0) - overlay) * (vec4(1.0) - base);\n";
}  // namespace

PixScreenBlendFilter::PixScreenBlendFilter() : PixTwoInputFilter(blendShader(kScreenBlendFilterBody)) {}

}  // namespace pix
