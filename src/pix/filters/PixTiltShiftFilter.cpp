/*
 * Builds a tilt-shift on the blur-mask group: the shader mixes the sharp input with the blurred
 * second input. The three setters each store their value and forward it by uniform name to
 * maskFilter_.
 */
#include "pix/filters/PixTiltShiftFilter.h"

#include "pix/PixTwoInputFilter.h"

namespace pix {

namespace {
// The blur weight at y is 1 above topFocusLevel - fallOff, fading to 0 at topFocusLevel, plus a
// ramp from 0 to 1 between bottomFocusLevel and bottomFocusLevel + fallOff. With the defaults 0.4,
// 0.6 and 0.2, y = 0.3 gives 0.5 and y = 0.5 gives 0.
const char* const kTiltShiftFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform highp float topFocusLevel;
uniform highp float bottomFocusLevel;
uniform highp float focusFallOffRate;
void main() {
  lowp vec4 sharpImageColor = texture2D(inputImageTexture, textureCoordinate);
  lowp vec4 blurredImageColor = texture2D(inputImageTexture2, textureCoordinate2);
  lowp float blurIntensity = 1.0 - smoothstep(topFocusLevel - focusFallOffRate, topFocusLevel, textureCoordinate2.y);
  blurIntensity += smoothstep(bottomFocusLevel, bottomFocusLevel + focusFallOffRate, textureCoordinate2.y);
  gl_FragColor = mix(sharpImageColor, blurredImageColor, blurIntensity);
}
)";
}  // namespace

PixTiltShiftFilter::PixTiltShiftFilter() : PixBlurMaskGroup(kTiltShiftFilterFragmentShader) {
  setBlurRadiusInPixels(7.0f);
  setTopFocusLevel(0.4f);
  setBottomFocusLevel(0.6f);
  setFocusFallOffRate(0.2f);
}

void PixTiltShiftFilter::setTopFocusLevel(float value) {
  topFocusLevel_ = value;
  maskFilter_->setFloat(value, "topFocusLevel");
}

void PixTiltShiftFilter::setBottomFocusLevel(float value) {
  bottomFocusLevel_ = value;
  maskFilter_->setFloat(value, "bottomFocusLevel");
}

void PixTiltShiftFilter::setFocusFallOffRate(float value) {
  focusFallOffRate_ = value;
  maskFilter_->setFloat(value, "focusFallOffRate");
}

}  // namespace pix
