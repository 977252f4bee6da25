/*
 * Soft-light blend of two inputs, built by passing its formula, written in terms of base and
 * overlay, to blendShader.
 */
#include "pix/filters/PixSoftLightBlendFilter.h"

#include "pix/filters/PixBlendShader.h"

namespace pix {

namespace {
// The guard keeps the division finite: a base with alpha 0 is divided by 1 instead of 0.
const char* const kSoftLightBlendFilterBody =
    "  float d = base.a > 0.0 ? base.a : 1.0;\n"
    "  gl_FragColor = base * (overlay.a * (base / d) + 2.0 * overlay * (1.0 - base / d)) + overlay * (1.0 - base.a) +\n"
    "                 base * (1.0 - overlay.a);\n";
}  // namespace

PixSoftLightBlendFilter::PixSoftLightBlendFilter() : PixTwoInputFilter(blendShader(kSoftLightBlendFilterBody)) {}

}  // namespace pix
