#include "pix/filters/PixLookupFilter.h"

namespace pix {

namespace {
// All in full precision: llvmpipe runs low precision slower, and the
// result is the same within a level.
const char* const kLookupFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main() {
  highp vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  highp float blueColor = textureColor.b * 63.0;
  highp vec2 quad1;
  quad1.y = floor(floor(blueColor) / 8.0);
  quad1.x = floor(blueColor) - (quad1.y * 8.0);
  highp vec2 quad2;
  quad2.y = floor(ceil(blueColor) / 8.0);
  quad2.x = ceil(blueColor) - (quad2.y * 8.0);
  highp vec2 texPos1;
  texPos1.x = (quad1.x * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.r);
  texPos1.y = (quad1.y * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.g);
  highp vec2 texPos2;
  texPos2.x = (quad2.x * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.r);
  texPos2.y = (quad2.y * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.g);
  highp vec4 newColor1 = texture2D(inputImageTexture2, texPos1);
  highp vec4 newColor2 = texture2D(inputImageTexture2, texPos2);
  highp vec4 newColor = mix(newColor1, newColor2, fract(blueColor));
  gl_FragColor = vec4(newColor.rgb, textureColor.w);
}
)";
}  // namespace

PixLookupFilter::PixLookupFilter() : PixTwoInputFilter(kLookupFilterFragmentShader) {}

const char* PixLookupFilter::fragmentShader() { return kLookupFilterFragmentShader; }

}  // namespace pix
