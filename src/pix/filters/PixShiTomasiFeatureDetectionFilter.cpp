/*
 * Detects features with the Shi-Tomasi measure by giving the Harris corner detector its own
 * response fragment shader, then sets the default sensitivity of 1.5.
 */
#include "pix/filters/PixShiTomasiFeatureDetectionFilter.h"

namespace pix {

namespace {
// The blue channel holds the cross term shifted into 0..1, so z * 2 - 1 restores its sign. The
// square root is taken only for a positive discriminant. For example, x 0.5, y 0.3 and z 0.5 give
// 0.8 - 0.2 = 0.6, then 0.9 after sensitivity.
const char* const kShiTomasiCornerDetectionFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float sensitivity;
void main() {
  mediump vec3 derivativeElements = texture2D(inputImageTexture, textureCoordinate).rgb;
  mediump float derivativeDifference = derivativeElements.x - derivativeElements.y;
  mediump float zElement = (derivativeElements.z * 2.0) - 1.0;
  mediump float discriminant = derivativeDifference * derivativeDifference + 4.0 * zElement * zElement;
  mediump float cornerness = derivativeElements.x + derivativeElements.y;
  if (discriminant > 0.0) {
    cornerness -= sqrt(discriminant);
  }
  gl_FragColor = vec4(vec3(cornerness * sensitivity), 1.0);
}
)";
}  // namespace

PixShiTomasiFeatureDetectionFilter::PixShiTomasiFeatureDetectionFilter()
    : PixHarrisCornerDetectionFilter(kShiTomasiCornerDetectionFragmentShader) {
  setSensitivity(1.5f);
}

}  // namespace pix
