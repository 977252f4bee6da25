/*
 * Replaces each of red, green and blue by one minus itself, with no uniforms.
 */
#include "pix/filters/PixColorInvertFilter.h"

namespace pix {

namespace {
// 0.2, 0.7, 1.0 becomes 0.8, 0.3, 0.0, and alpha passes through.
const char* const kColorInvertFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() {
  lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(1.0 - c.rgb, c.a);
}
)";
}  // namespace

PixColorInvertFilter::PixColorInvertFilter() : PixFilter(kColorInvertFilterFragmentShader) {}

}  // namespace pix
