/*
 * Supplies Prewitt weights to the Sobel filter's neighbourhood shader.
 */
#include "pix/filters/PixPrewittEdgeDetectionFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

// h takes the bottom row less the top, v the right column less the left; alpha is 1.
PixPrewittEdgeDetectionFilter::PixPrewittEdgeDetectionFilter()
    : PixSobelEdgeDetectionFilter(neighbourhoodShader(
          "  float h = -tl - t - tr + bl + b + br;\n"
          "  float v = -bl - l - tl + br + r + tr;\n"
          "  gl_FragColor = vec4(vec3(length(vec2(h, v)) * edgeStrength), 1.0);\n",
          "uniform float edgeStrength;")) {
  setEdgeStrength(1.0f);
}

}  // namespace pix
