/*
 * Hands a one-texture copy shader straight to PixFilter; there is no second input.
 */
#include "camera/filters/VXFilterNormal.h"

namespace camera {

namespace {
const char* const kFragmentShader = R"(
precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() {
  gl_FragColor = texture2D(inputImageTexture, textureCoordinate);
}
)";
}  // namespace

VXFilterNormal::VXFilterNormal() : PixFilter(kFragmentShader) {}

}  // namespace camera
