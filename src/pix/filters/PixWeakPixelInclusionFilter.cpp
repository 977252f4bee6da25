/*
 * Builds the 3x3 weak-pixel shader; a centre of 0.5 beside one neighbour at 1.0 sums to exactly
 * 1.5 and is kept as 1.
 */
#include "pix/filters/PixWeakPixelInclusionFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

PixWeakPixelInclusionFilter::PixWeakPixelInclusionFilter()
    : Pix3x3TextureSamplingFilter(neighbourhoodShader(
          "  float pixelIntensitySum = c + l + r + t + b + tl + tr + bl + br;\n"
          "  float sumTest = step(1.5, pixelIntensitySum);\n"
          "  float pixelTest = step(0.01, c);\n"
          "  gl_FragColor = vec4(vec3(sumTest * pixelTest), 1.0);\n")) {}

}  // namespace pix
