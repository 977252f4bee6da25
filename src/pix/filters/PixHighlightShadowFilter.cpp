/*
 * Reshapes shadows and highlights with two luminance curves whose exponents are 1 / (shadows + 1)
 * and 1 / (2 - highlights). The constructor caches both uniform locations, and each setter stores
 * its value and updates the program.
 */
#include "pix/filters/PixHighlightShadowFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kHighlightShadowFilterFragmentShader = R"(uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate;
uniform highp float shadows;
uniform highp float highlights;
const mediump vec3 luminanceWeighting = vec3(0.3, 0.3, 0.3);
highp float safeInverse(highp float x) {
  return 1.0 / (abs(x) < 0.0001 ? 0.0001 : x);
}
void main() {
  highp vec4 source = texture2D(inputImageTexture, textureCoordinate);
  highp float luminance = dot(source.rgb, luminanceWeighting);
  highp float shadowExponent = safeInverse(shadows + 1.0);
  highp float highlightExponent = safeInverse(2.0 - highlights);
  highp float shadow = clamp((pow(luminance, shadowExponent) - 0.76 * pow(luminance, 2.0 * shadowExponent)) - luminance,
                             0.0, 1.0);
  highp float inverse = 1.0 - luminance;
  highp float highlight = clamp((1.0 - (pow(inverse, highlightExponent) - 0.8 * pow(inverse, 2.0 * highlightExponent)))
                                    - luminance, -1.0, 0.0);
  highp vec3 result = luminance > 0.0 ? (luminance + shadow + highlight) * (source.rgb / luminance) : vec3(0.0);
  gl_FragColor = vec4(result, source.a);
}
)";
}  // namespace

PixHighlightShadowFilter::PixHighlightShadowFilter() : PixFilter(kHighlightShadowFilterFragmentShader) {
  shadowsUniform_ = uniformLocation(filterProgram_, "shadows");
  highlightsUniform_ = uniformLocation(filterProgram_, "highlights");
  // The defaults leave the picture unchanged. With both exponents at 1, the shadow term is
  // clamp(-0.76 L^2, 0, 1) = 0 and the highlight term is clamp(0.8 (1 - L)^2, -1, 0) = 0.
  setShadows(0.0f);
  setHighlights(1.0f);
}

// A shadows value of -1 would make the exponent's divisor zero. The shader replaces any divisor
// within 0.0001 of zero with 0.0001, and does the same for highlights at 2.
void PixHighlightShadowFilter::setShadows(float value) {
  shadows_ = value;
  setFloat(value, shadowsUniform_, filterProgram_);
}

void PixHighlightShadowFilter::setHighlights(float value) {
  highlights_ = value;
  setFloat(value, highlightsUniform_, filterProgram_);
}

}  // namespace pix
