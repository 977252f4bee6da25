/*
 * Builds the local binary pattern from the shared 3 x 3 neighbourhood shader, with a body that
 * weighs each neighbour's comparison by its own power of two.
 */
#include "pix/filters/PixLocalBinaryPatternFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

// step(c, x) is 1 when x >= c, so eight neighbours at or above the pixel give 255 (white) and none
// give black.
PixLocalBinaryPatternFilter::PixLocalBinaryPatternFilter()
    : Pix3x3TextureSamplingFilter(neighbourhoodShader(
          "  float code = step(c, tr) + 2.0 * step(c, t) + 4.0 * step(c, tl) + 8.0 * step(c, l)\n"
          "      + 16.0 * step(c, bl) + 32.0 * step(c, b) + 64.0 * step(c, br) + 128.0 * step(c, r);\n"
          "  gl_FragColor = vec4(vec3(code / 255.0), 1.0);\n")) {}

}  // namespace pix
