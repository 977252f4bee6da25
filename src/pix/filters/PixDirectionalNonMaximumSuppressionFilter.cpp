/*
 * The constructor looks up four uniforms and sets the thresholds through their setters. The texel
 * size is uploaded later: by setupFilterForSize once the framebuffer size is known, or by the
 * texel setters.
 */
#include "pix/filters/PixDirectionalNonMaximumSuppressionFilter.h"

#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Example: a centre texel (0.6, 1.0, 0.5) has direction (1, 0), so the neighbours one texel left
// and right are compared. If neither exceeds 0.6, the pixel keeps smoothstep(0.1, 0.5, 0.6) = 1; a
// magnitude of 0.3 would instead be weighted 0.5. A stored direction of 0.5 samples the pixel
// itself, which always passes both comparisons.
const char* const kDirectionalNonMaximumSuppressionFilterFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform mediump float upperThreshold;
uniform mediump float lowerThreshold;
void main() {
  vec3 currentGradientAndDirection = texture2D(inputImageTexture, textureCoordinate).rgb;
  vec2 gradientDirection = ((currentGradientAndDirection.gb * 2.0) - 1.0) * vec2(texelWidth, texelHeight);
  float firstSampledGradientMagnitude = texture2D(inputImageTexture, textureCoordinate + gradientDirection).r;
  float secondSampledGradientMagnitude = texture2D(inputImageTexture, textureCoordinate - gradientDirection).r;
  float multiplier = step(firstSampledGradientMagnitude, currentGradientAndDirection.r);
  multiplier = multiplier * step(secondSampledGradientMagnitude, currentGradientAndDirection.r);
  float thresholdCompliance = smoothstep(lowerThreshold, upperThreshold, currentGradientAndDirection.r);
  multiplier = multiplier * thresholdCompliance;
  gl_FragColor = vec4(multiplier, multiplier, multiplier, 1.0);
}
)";
}  // namespace

PixDirectionalNonMaximumSuppressionFilter::PixDirectionalNonMaximumSuppressionFilter()
    : PixFilter(kDirectionalNonMaximumSuppressionFilterFragmentShader) {
  texelWidthUniform_ = uniformLocation(filterProgram_, "texelWidth");
  texelHeightUniform_ = uniformLocation(filterProgram_, "texelHeight");
  upperThresholdUniform_ = uniformLocation(filterProgram_, "upperThreshold");
  lowerThresholdUniform_ = uniformLocation(filterProgram_, "lowerThreshold");
  setUpperThreshold(0.5f);
  setLowerThreshold(0.1f);
}

void PixDirectionalNonMaximumSuppressionFilter::setupFilterForSize(PixSize size) {
  // Once either texel setter has run, size changes no longer update width or height, including the
  // one that was never set explicitly.
  if (hasOverriddenImageSizeFactor_) return;
  // Example: a 640 x 480 framebuffer gives 1/640 and 1/480.
  texelWidth_ = 1.0f / size.width;
  texelHeight_ = 1.0f / size.height;
  // Waits for the upload on the context queue, so the uniforms are set by the time this returns.
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    glUniform1f(texelWidthUniform_, texelWidth_);
    glUniform1f(texelHeightUniform_, texelHeight_);
  });
}

void PixDirectionalNonMaximumSuppressionFilter::setTexelWidth(float value) {
  hasOverriddenImageSizeFactor_ = true;
  texelWidth_ = value;
  setFloat(value, texelWidthUniform_, filterProgram_);
}

void PixDirectionalNonMaximumSuppressionFilter::setTexelHeight(float value) {
  hasOverriddenImageSizeFactor_ = true;
  texelHeight_ = value;
  setFloat(value, texelHeightUniform_, filterProgram_);
}

void PixDirectionalNonMaximumSuppressionFilter::setUpperThreshold(float value) {
  upperThreshold_ = value;
  setFloat(value, upperThresholdUniform_, filterProgram_);
}

void PixDirectionalNonMaximumSuppressionFilter::setLowerThreshold(float value) {
  lowerThreshold_ = value;
  setFloat(value, lowerThresholdUniform_, filterProgram_);
}

}  // namespace pix
