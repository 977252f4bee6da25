/*
 * Hands the poster-colour shader to VXFilterTexture6.
 */
#include "camera/filters/VXFilterPosterColor.h"

namespace camera {

namespace {
// A red of 0 reads the left end of the map and 1 its right end, on the row at 0.5. The image's
// alpha is kept.
const char* const kPosterColorFragmentShader = R"(

precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  vec4 color = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(texture2D(inputImageTexture2, vec2(color.r, 0.5)).rgb, color.a);
}
)";
}  // namespace

VXFilterPosterColor::VXFilterPosterColor() : VXFilterTexture6(kPosterColorFragmentShader) {}

}  // namespace camera
