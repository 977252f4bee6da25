/*
 * Builds the sketch shader from the shared Sobel gradient snippet and hands it to the threshold
 * edge filter. The constructor then sets the threshold to 0.25 and the edge strength to 1.
 */
#include "pix/filters/PixThresholdSketchFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

namespace {
std::string thresholdSketchShader() {
  return neighbourhoodShader(
      std::string(kPixSobelGradient) +
      "  gl_FragColor = vec4(vec3(1.0 - step(threshold, length(vec2(h, v)) * edgeStrength)), 1.0);\n",
      "uniform float edgeStrength;\nuniform float threshold;");
}
}  // namespace

PixThresholdSketchFilter::PixThresholdSketchFilter() : PixThresholdEdgeDetectionFilter(thresholdSketchShader()) {
  setThreshold(0.25f);
  setEdgeStrength(1.0f);
}

}  // namespace pix
