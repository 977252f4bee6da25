/*
 * Wraps a one-uniform shader that raises each colour channel to `gamma` and keeps alpha. The
 * constructor finds the uniform's location in the linked program, and setGamma stores the value
 * and sends it to that location.
 */
#include "pix/filters/PixGammaFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kGammaFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float gamma;
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(pow(c.rgb, vec3(gamma)), c.a);
}
)";
}  // namespace

PixGammaFilter::PixGammaFilter() : PixFilter(kGammaFilterFragmentShader) {
  gammaUniform_ = uniformLocation(filterProgram_, "gamma");
  // Starts at 1, which leaves colours unchanged.
  setGamma(1.0f);
}

void PixGammaFilter::setGamma(float value) {
  gamma_ = value;
  setFloat(value, gammaUniform_, filterProgram_);
}

}  // namespace pix
