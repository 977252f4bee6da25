/*
 * Adds one uniform offset to red, green and blue; the uniform is looked up once in the
 * constructor, and the setter both stores the value and uploads it.
 */
#include "pix/filters/PixBrightnessFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kBrightnessFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float brightness;
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(c.rgb + vec3(brightness), c.a);
}
)";
}  // namespace

PixBrightnessFilter::PixBrightnessFilter() : PixFilter(kBrightnessFilterFragmentShader) {
  // The location must be known before setBrightness uploads the 0 default.
  brightnessUniform_ = uniformLocation(filterProgram_, "brightness");
  setBrightness(0.0f);
}

void PixBrightnessFilter::setBrightness(float value) {
  brightness_ = value;
  setFloat(value, brightnessUniform_, filterProgram_);
}

}  // namespace pix
