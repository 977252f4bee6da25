/*
 * Thresholded edge detection in the Sobel family. It uses a simpler four-neighbour gradient and a
 * threshold uniform, and outputs white where the scaled gradient length reaches the threshold and
 * black elsewhere.
 */
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
std::string thresholdEdgeShader() {
  // h reduces to b - t and v to r - l. For example, h 0.2 and v 0 at strength 1 give length 0.2,
  // below the default 0.25, so the pixel is black.
  return neighbourhoodShader(
      "  float h = (c - t) + (b - c);\n"
      "  float v = (c - l) + (r - c);\n"
      "  gl_FragColor = vec4(vec3(step(threshold, length(vec2(h, v)) * edgeStrength)), 1.0);\n",
      "uniform float edgeStrength;\nuniform float threshold;");
}
}  // namespace

PixThresholdEdgeDetectionFilter::PixThresholdEdgeDetectionFilter()
    : PixThresholdEdgeDetectionFilter(thresholdEdgeShader()) {
  setThreshold(0.25f);
  setEdgeStrength(1.0f);
}

PixThresholdEdgeDetectionFilter::PixThresholdEdgeDetectionFilter(const std::string& fragmentShader)
    : PixSobelEdgeDetectionFilter(fragmentShader) {
  // Like the other gradient uniforms, the threshold lives only in the second program.
  thresholdUniform_ = uniformLocation(secondFilterProgram_, "threshold");
}

void PixThresholdEdgeDetectionFilter::setThreshold(float value) {
  threshold_ = value;
  setFloat(value, thresholdUniform_, secondFilterProgram_);
}

}  // namespace pix
