/*
 * Keeps the per-channel maximum of base and overlay, alpha included, using the shared blend shader
 * wrapper.
 */
#include "pix/filters/PixLightenBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kLightenBlendFilterBody = "  gl_FragColor = max(base, overlay);\n";
}  // namespace

PixLightenBlendFilter::PixLightenBlendFilter() : PixTwoInputFilter(blendShader(kLightenBlendFilterBody)) {}

}  // namespace pix
