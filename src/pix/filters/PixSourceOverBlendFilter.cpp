/*
 * Source-over blend built from blendShader. The overlay replaces the base in proportion to its
 * alpha, so an overlay alpha of 0.25 keeps 75% of the base.
 */
#include "pix/filters/PixSourceOverBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
const char* const kSourceOverBlendFilterBody = "  gl_FragColor = mix(base, overlay, overlay.a);\n";
}  // namespace

PixSourceOverBlendFilter::PixSourceOverBlendFilter() : PixTwoInputFilter(blendShader(kSourceOverBlendFilterBody)) {}

}  // namespace pix
