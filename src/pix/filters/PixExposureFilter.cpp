/*
 * The constructor uploads exposure 0, which multiplies by 1 and leaves the image unchanged.
 */
#include "pix/filters/PixExposureFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example: exposure 1 doubles each colour channel and -1 halves it; alpha passes through.
const char* const kExposureFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float exposure;
void main() {
  highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(c.rgb * pow(2.0, exposure), c.a);
}
)";
}  // namespace

PixExposureFilter::PixExposureFilter() : PixFilter(kExposureFilterFragmentShader) {
  exposureUniform_ = uniformLocation(filterProgram_, "exposure");
  setExposure(0.0f);
}

void PixExposureFilter::setExposure(float value) {
  exposure_ = value;
  setFloat(value, exposureUniform_, filterProgram_);
}

}  // namespace pix
