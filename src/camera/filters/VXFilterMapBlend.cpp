/*
 * Hands the map-blend shader to VXFilterTexture6.
 */
#include "camera/filters/VXFilterMapBlend.h"

namespace camera {

namespace {
const char* const kMapBlendFragmentShader = R"(

precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform sampler2D inputImageTexture3;
void main() {
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  vec4 b = texture2D(inputImageTexture2, textureCoordinate);
  float r = texture2D(inputImageTexture3, vec2(b.r, color.r)).r;
  float g = texture2D(inputImageTexture3, vec2(b.g, color.g)).g;
  float bl = texture2D(inputImageTexture3, vec2(b.b, color.b)).b;
  gl_FragColor = vec4(r, g, bl, color.a);
}
)";
}  // namespace

VXFilterMapBlend::VXFilterMapBlend() : VXFilterTexture6(kMapBlendFragmentShader) {}

}  // namespace camera
