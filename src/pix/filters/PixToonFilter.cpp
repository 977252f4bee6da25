/*
 * Builds a single-pass cartoon shader from the shared Sobel gradient snippet and wires up two
 * uniforms. Each setter stores its value and writes it to the matching uniform.
 */
#include "pix/filters/PixToonFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
std::string toonShader() {
  // Posterising rounds each channel to the nearest multiple of 1 / quantizationLevels: with 10
  // levels, 0.43 becomes 0.4. Edge pixels are multiplied by 0, while alpha is passed through.
  return neighbourhoodShader(
      std::string(kPixSobelGradient) +
      "  vec4 colour = texture2D(inputImageTexture, textureCoordinate);\n"
      "  vec3 posterized = floor(colour.rgb * quantizationLevels + 0.5) / quantizationLevels;\n"
      "  float notEdge = 1.0 - step(threshold, length(vec2(h, v)));\n"
      "  gl_FragColor = vec4(posterized * notEdge, colour.a);\n",
      "uniform float threshold;\nuniform float quantizationLevels;");
}
}  // namespace

PixToonFilter::PixToonFilter() : Pix3x3TextureSamplingFilter(toonShader()) {
  // The locations are looked up before the setters run, because the setters write to them.
  thresholdUniform_ = uniformLocation(filterProgram_, "threshold");
  quantizationLevelsUniform_ = uniformLocation(filterProgram_, "quantizationLevels");
  setThreshold(0.2f);
  setQuantizationLevels(10.0f);
}

void PixToonFilter::setThreshold(float value) {
  threshold_ = value;
  setFloat(value, thresholdUniform_, filterProgram_);
}

void PixToonFilter::setQuantizationLevels(float value) {
  quantizationLevels_ = value;
  setFloat(value, quantizationLevelsUniform_, filterProgram_);
}

}  // namespace pix
