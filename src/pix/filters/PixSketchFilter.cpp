/*
 * Makes a pencil sketch by giving the Sobel edge filter a second-pass shader that inverts the edge
 * magnitude. For example, magnitude 0.3 at edge strength 1 gives grey 0.7.
 */
#include "pix/filters/PixSketchFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

namespace {
std::string sketchShader() {
  return neighbourhoodShader(
      std::string(kPixSobelGradient) +
      "  gl_FragColor = vec4(vec3(1.0 - length(vec2(h, v)) * edgeStrength), 1.0);\n",
      "uniform float edgeStrength;");
}
}  // namespace

PixSketchFilter::PixSketchFilter() : PixSobelEdgeDetectionFilter(sketchShader()) {}

}  // namespace pix
