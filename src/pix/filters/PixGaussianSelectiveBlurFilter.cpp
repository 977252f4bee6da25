/*
 * Keeps a circle of the picture sharp and blurs the rest through a PixBlurMaskGroup, whose mask
 * filter mixes the sharp first input with the blurred second. Each setter stores its value and at
 * once uploads it to the mask filter under the matching shader uniform, so the getters and the
 * shader agree. The aspect ratio tracks each new input size as width / height until setAspectRatio
 * is called, and from then on it stays as set.
 */
#include "pix/filters/PixGaussianSelectiveBlurFilter.h"

#include "pix/PixTwoInputFilter.h"

namespace pix {

namespace {
// With the defaults below, pixels within 0.09375 of the point stay sharp, pixels beyond 0.1875 are
// fully blurred, and smoothstep blends between them; y is scaled by aspectRatio about 0.5 before
// the distance is measured.
const char* const kGaussianSelectiveBlurFilterFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform lowp float excludeCircleRadius;
uniform lowp vec2 excludeCirclePoint;
uniform lowp float excludeBlurSize;
uniform highp float aspectRatio;
void main() {
  lowp vec4 sharpImageColor = texture2D(inputImageTexture, textureCoordinate);
  lowp vec4 blurredImageColor = texture2D(inputImageTexture2, textureCoordinate2);
  highp vec2 textureCoordinateToUse = vec2(textureCoordinate2.x,
                                           (textureCoordinate2.y * aspectRatio + 0.5 - 0.5 * aspectRatio));
  highp float distanceFromCenter = distance(excludeCirclePoint, textureCoordinateToUse);
  gl_FragColor = mix(sharpImageColor, blurredImageColor,
                     smoothstep(excludeCircleRadius - excludeBlurSize, excludeCircleRadius, distanceFromCenter));
}
)";
}  // namespace

PixGaussianSelectiveBlurFilter::PixGaussianSelectiveBlurFilter() : PixBlurMaskGroup(kGaussianSelectiveBlurFilterFragmentShader) {
  setBlurRadiusInPixels(5.0f);
  setExcludeCircleRadius(0.1875f);
  setExcludeCirclePoint({0.5f, 0.5f});
  setExcludeBlurSize(0.09375f);
  // uploadAspectRatio leaves hasOverriddenAspectRatio_ false, so the first real input size can
  // still replace this 1.0.
  uploadAspectRatio(1.0f);
}

void PixGaussianSelectiveBlurFilter::setExcludeCircleRadius(float value) {
  excludeCircleRadius_ = value;
  maskFilter_->setFloat(value, "excludeCircleRadius");
}

void PixGaussianSelectiveBlurFilter::setExcludeCirclePoint(PixPoint point) {
  excludeCirclePoint_ = point;
  maskFilter_->setPoint(point, "excludeCirclePoint");
}

void PixGaussianSelectiveBlurFilter::setExcludeBlurSize(float value) {
  excludeBlurSize_ = value;
  maskFilter_->setFloat(value, "excludeBlurSize");
}

void PixGaussianSelectiveBlurFilter::setAspectRatio(float value) {
  hasOverriddenAspectRatio_ = true;
  uploadAspectRatio(value);
}

void PixGaussianSelectiveBlurFilter::uploadAspectRatio(float value) {
  aspectRatio_ = value;
  maskFilter_->setFloat(value, "aspectRatio");
}

void PixGaussianSelectiveBlurFilter::setInputSize(PixSize size, int textureIndex) {
  PixBlurMaskGroup::setInputSize(size, textureIndex);
  // A zero or repeated size returns early, after the base class has seen it.
  if (size.isZero() || size == lastInputSize_) return;
  lastInputSize_ = size;
  // A 1920 x 1080 input gives about 1.78.
  if (!hasOverriddenAspectRatio_ && size.height > 0) uploadAspectRatio(size.width / size.height);
}

}  // namespace pix
