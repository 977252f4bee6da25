/*
 * Hard light comes from the shared blend shader. Each colour channel goes through the overlay
 * function, with the overlay's own test (2o < Oa) choosing the branch, and alpha is forced to 1.
 */
#include "pix/filters/PixHardLightBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kHardLightBlendFilterBody =
    "  gl_FragColor = vec4(overlayChannel(base.r, base.a, overlay.r, overlay.a, 2.0 * overlay.r < overlay.a),\n"
    "                      overlayChannel(base.g, base.a, overlay.g, overlay.a, 2.0 * overlay.g < overlay.a),\n"
    "                      overlayChannel(base.b, base.a, overlay.b, overlay.a, 2.0 * overlay.b < overlay.a), 1.0);\n";
}  // namespace

PixHardLightBlendFilter::PixHardLightBlendFilter()
    : PixTwoInputFilter(blendShader(kHardLightBlendFilterBody, kPixOverlayChannelFunction)) {}

}  // namespace pix
