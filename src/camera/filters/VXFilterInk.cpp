/*
 * Hands the ink shader to VXFilterTexture6.
 */
#include "camera/filters/VXFilterInk.h"

namespace camera {

namespace {
// Black reads the left end of the map and white its right end, along the row at 0.16666. The alpha
// is forced to 1.
const char* const kInkFragmentShader = R"(

precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  float lum = dot(vec3(0.3, 0.6, 0.1), color.rgb);
  gl_FragColor = vec4(texture2D(inputImageTexture2, vec2(lum, 0.16666)).rgb, 1.0);
}
)";
}  // namespace

VXFilterInk::VXFilterInk() : VXFilterTexture6(kInkFragmentShader) {}

}  // namespace camera
