/*
 * Picks one of two shaders by packing and wires up their threshold uniform. The local-maximum test
 * comes from a shared snippet, and the output is step(threshold, c * isLocalMaximum), so a pixel
 * that is not a maximum gives 0 however bright it is.
 */
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"

#include "pix/filters/PixLocalMaximum.h"
#include "pix/filters/PixNeighbourhoodShader.h"
#include "pix/filters/PixPackedCount.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
std::string shaderFor(PixColorspacePacking packing) {
  const std::string body = std::string(kLocalMaximumTest) +
                           "  gl_FragColor = vec4(vec3(step(threshold, c * isLocalMaximum)), 1.0);\n";
  if (packing == PixColorspacePacking::Plain) return neighbourhoodShader(body, "uniform float threshold;");
  // For packed input, the third argument is the sampling expression, so each neighbourhood read
  // goes through decodePackedCount and is compared as a decoded count.
  return neighbourhoodShader(body, std::string("uniform float threshold;\n") + kPackedCountDecoder,
                             "decodePackedCount(texture2D(inputImageTexture, %s))");
}
}  // namespace

PixThresholdedNonMaximumSuppressionFilter::PixThresholdedNonMaximumSuppressionFilter(PixColorspacePacking packing)
    : Pix3x3TextureSamplingFilter(shaderFor(packing)) {
  // The location must be known before setThreshold runs, because that setter writes to it.
  thresholdUniform_ = uniformLocation(filterProgram_, "threshold");
  setThreshold(0.9f);
}

void PixThresholdedNonMaximumSuppressionFilter::setThreshold(float value) {
  threshold_ = value;
  setFloat(value, thresholdUniform_, filterProgram_);
}

}  // namespace pix
