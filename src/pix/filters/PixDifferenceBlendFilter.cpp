/*
 * Supplies its whole two-input shader rather than a blendShader body. Example: base 0.8 and
 * overlay 0.3 give 0.5, and identical inputs give black with the base's alpha.
 */
#include "pix/filters/PixDifferenceBlendFilter.h"

namespace pix {

namespace {
const char* const kDifferenceBlendFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  mediump vec4 base = texture2D(inputImageTexture, textureCoordinate);
  mediump vec4 overlay = texture2D(inputImageTexture2, textureCoordinate2);
  gl_FragColor = vec4(abs(overlay.rgb - base.rgb), base.a);
}
)";
}  // namespace

PixDifferenceBlendFilter::PixDifferenceBlendFilter() : PixTwoInputFilter(kDifferenceBlendFilterFragmentShader) {}

}  // namespace pix
