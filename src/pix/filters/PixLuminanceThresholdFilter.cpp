/*
 * Compiles the threshold shader, looks up its uniform, and keeps the threshold on the object
 * beside the uploaded value.
 */
#include "pix/filters/PixLuminanceThresholdFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// The weights sum to 1, so grey level g has luminance g; step(threshold, luminance) is 1 from the
// threshold up, so with 0.5 mid-grey turns white.
const char* const kLuminanceThresholdFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float threshold;
const mediump vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);
void main() {
  highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  highp float luminance = dot(c.rgb, luminanceWeighting);
  highp float thresholdResult = step(threshold, luminance);
  gl_FragColor = vec4(vec3(thresholdResult), c.a);
}
)";
}  // namespace

PixLuminanceThresholdFilter::PixLuminanceThresholdFilter() : PixFilter(kLuminanceThresholdFilterFragmentShader) {
  // Looked up once; setThreshold uploads through it.
  thresholdUniform_ = uniformLocation(filterProgram_, "threshold");
  setThreshold(0.5f);
}

void PixLuminanceThresholdFilter::setThreshold(float value) {
  threshold_ = value;
  setFloat(value, thresholdUniform_, filterProgram_);
}

}  // namespace pix
