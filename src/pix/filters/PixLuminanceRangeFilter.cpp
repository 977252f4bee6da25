/*
 * Compiles the range-reduction shader, looks up its one uniform, and keeps the factor on the
 * object next to the uploaded value.
 */
#include "pix/filters/PixLuminanceRangeFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example with factor 0.6: luminance 0.9 adds (0.5 - 0.9) * 0.6 = -0.24 to each channel, while
// black gains 0.3.
const char* const kLuminanceRangeFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float rangeReduction;
const mediump vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  mediump float luminance = dot(c.rgb, luminanceWeighting);
  mediump float luminanceRatio = (0.5 - luminance) * rangeReduction;
  gl_FragColor = vec4(c.rgb + vec3(luminanceRatio), c.a);
}
)";
}  // namespace

PixLuminanceRangeFilter::PixLuminanceRangeFilter() : PixFilter(kLuminanceRangeFilterFragmentShader) {
  // Looked up once after the program is built; every later set uploads through this location.
  rangeReductionUniform_ = uniformLocation(filterProgram_, "rangeReduction");
  setRangeReductionFactor(0.6f);
}

void PixLuminanceRangeFilter::setRangeReductionFactor(float value) {
  // Stored so the getter answers without reading back from GL.
  rangeReductionFactor_ = value;
  setFloat(value, rangeReductionUniform_, filterProgram_);
}

}  // namespace pix
