/*
 * Hands the retro shader to VXFilterTexture6.
 */
#include "camera/filters/VXFilterRetro.h"

namespace camera {

namespace {
// A row vector times W gives t.r = 0.3588r + 0.7044g + 0.1368b, and likewise for the other
// channels, so a grey of 0.5 becomes (0.6, 0.5, 0.4) before the curves. The last mix keeps 70% of
// the curved colour and 30% of the original.
const char* const kRetroFragmentShader = R"(

precision highp float;
varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform sampler2D inputImageTexture3;
void main() {
  const mediump mat3 W = mat3(0.3588, 0.7044, 0.1368, 0.2990, 0.5870, 0.1140, 0.2392, 0.4696, 0.0912);
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  vec3 t = color.rgb * W;
  vec4 b = texture2D(inputImageTexture2, textureCoordinate2);
  t.r = texture2D(inputImageTexture3, vec2(b.r, t.r)).r;
  t.g = texture2D(inputImageTexture3, vec2(b.g, t.g)).g;
  t.b = texture2D(inputImageTexture3, vec2(b.b, t.b)).b;
  gl_FragColor = vec4(mix(t, color.rgb, 0.3), color.a);
}
)";
}  // namespace

VXFilterRetro::VXFilterRetro() : VXFilterTexture6(kRetroFragmentShader) {}

}  // namespace camera
