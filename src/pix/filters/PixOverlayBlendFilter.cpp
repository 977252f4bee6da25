/*
 * Applies the overlay blend using the shared blend prelude plus its per-channel helper function.
 */
#include "pix/filters/PixOverlayBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// Each colour channel passes its own test, 2b < Ba, to choose its branch; alpha is always written
// as 1.
const char* const kOverlayBlendFilterBody =
    "  gl_FragColor = vec4(overlayChannel(base.r, base.a, overlay.r, overlay.a, 2.0 * base.r < base.a),\n"
    "                      overlayChannel(base.g, base.a, overlay.g, overlay.a, 2.0 * base.g < base.a),\n"
    "                      overlayChannel(base.b, base.a, overlay.b, overlay.a, 2.0 * base.b < base.a), 1.0);\n";
}  // namespace

PixOverlayBlendFilter::PixOverlayBlendFilter()
    : PixTwoInputFilter(blendShader(kOverlayBlendFilterBody, kPixOverlayChannelFunction)) {}

}  // namespace pix
