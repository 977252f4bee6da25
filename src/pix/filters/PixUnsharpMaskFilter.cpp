/*
 * Combines the input with its blurred copy from the blur-mask group. The constructor sets a
 * 4-pixel blur radius and an intensity of 1, and setIntensity forwards the value by uniform name
 * to maskFilter_.
 */
#include "pix/filters/PixUnsharpMaskFilter.h"

#include "pix/PixTwoInputFilter.h"

namespace pix {

namespace {
// For example, intensity 1.5 with sharp 0.6 and blurred 0.4 gives 0.9 - 0.2 = 0.7. Alpha comes
// from the sharp image.
const char* const kUnsharpMaskFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform highp float intensity;
void main() {
  lowp vec4 sharpImageColor = texture2D(inputImageTexture, textureCoordinate);
  lowp vec3 blurredImageColor = texture2D(inputImageTexture2, textureCoordinate2).rgb;
  gl_FragColor = vec4(sharpImageColor.rgb * intensity + blurredImageColor * (1.0 - intensity), sharpImageColor.a);
}
)";
}  // namespace

PixUnsharpMaskFilter::PixUnsharpMaskFilter() : PixBlurMaskGroup(kUnsharpMaskFilterFragmentShader) {
  setBlurRadiusInPixels(4.0f);
  setIntensity(1.0f);
}

void PixUnsharpMaskFilter::setIntensity(float value) {
  intensity_ = value;
  maskFilter_->setFloat(value, "intensity");
}

}  // namespace pix
