/*
 * Scales each pixel's alpha by a uniform and leaves the colour unchanged; the setter keeps a copy
 * and uploads it.
 */
#include "pix/filters/PixOpacityFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kOpacityFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float opacity;
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(c.rgb, c.a * opacity);
}
)";
}  // namespace

PixOpacityFilter::PixOpacityFilter() : PixFilter(kOpacityFilterFragmentShader) {
  opacityUniform_ = uniformLocation(filterProgram_, "opacity");
  // Uploads 1 at construction, so the program starts as a pass-through rather than with the
  // uniform's initial value of 0.
  setOpacity(1.0f);
}

void PixOpacityFilter::setOpacity(float value) {
  opacity_ = value;
  setFloat(value, opacityUniform_, filterProgram_);
}

}  // namespace pix
