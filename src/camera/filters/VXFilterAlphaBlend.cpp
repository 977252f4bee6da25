/*
 * Holds the alpha-blend shader and hands it to VXFilterTexture6, which builds the program.
 */
#include "camera/filters/VXFilterAlphaBlend.h"

namespace camera {

namespace {
// An overlay alpha of 0.25 keeps 75% of the image's colour and takes 25% of the overlay's. The
// overlay is read at textureCoordinate2.
const char* const kAlphaBlendFragmentShader = R"(

precision lowp float;
varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
  gl_FragColor = vec4(mix(color.rgb, o.rgb, o.a), color.a);
}
)";
}  // namespace

VXFilterAlphaBlend::VXFilterAlphaBlend() : VXFilterTexture6(kAlphaBlendFragmentShader) {}

}  // namespace camera
