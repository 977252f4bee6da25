/*
 * Hands the fresh-look shader to VXFilterTexture6.
 */
#include "camera/filters/VXFilterFresh.h"

namespace camera {

namespace {
// Colour (1, 0, 0) has a luminance of 0.3, so d.r = 0.7 * 1 + 0.3 * 0.3 = 0.79. That value picks
// the row in red's fixed column of the curve image.
const char* const kFreshFragmentShader = R"(

precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  float lum = dot(vec3(0.3, 0.6, 0.1), color.rgb);
  vec3 d = mix(color.rgb, vec3(lum), 0.3);
  float r = texture2D(inputImageTexture2, vec2(0.878, d.r)).r;
  float g = texture2D(inputImageTexture2, vec2(0.965, d.g)).g;
  float b = texture2D(inputImageTexture2, vec2(0.988, d.b)).b;
  gl_FragColor = vec4(r, g, b, color.a);
}
)";
}  // namespace

VXFilterFresh::VXFilterFresh() : VXFilterTexture6(kFreshFragmentShader) {}

}  // namespace camera
