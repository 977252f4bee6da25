/*
 * Replaces the Gaussian blur's shaders with a nine-tap bilateral pair and keeps one
 * distanceNormalizationFactor location per pass program. setDistanceNormalizationFactor writes
 * both. The constructor sets spacing and the factor after both programs exist.
 */
#include "pix/filters/PixBilateralFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {

// Nine coordinates at -4..4 steps of the pass's texel offset; index 4 is the pixel itself.
const char* const kBilateralFilterVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
const int GAUSSIAN_SAMPLES = 9;
uniform float texelWidthOffset;
uniform float texelHeightOffset;
varying vec2 textureCoordinate;
varying vec2 blurCoordinates[GAUSSIAN_SAMPLES];
void main() {
  gl_Position = position;
  textureCoordinate = inputTextureCoordinate.xy;
  vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);
  for (int i = 0; i < GAUSSIAN_SAMPLES; i++) {
    blurCoordinates[i] = inputTextureCoordinate.xy + singleStepOffset * float(i - (GAUSSIAN_SAMPLES - 1) / 2);
  }
}
)";

const char* const kBilateralFilterFragmentShader = R"(uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate;
varying highp vec2 blurCoordinates[9];
uniform mediump float distanceNormalizationFactor;
lowp vec4 centralColor;
lowp float gaussianWeightTotal;
lowp vec4 sum;
void accumulate(highp vec2 coordinate, lowp float weight) {
  lowp vec4 sampleColor = texture2D(inputImageTexture, coordinate);
  lowp float distanceFromCentralColor = min(distance(centralColor, sampleColor) * distanceNormalizationFactor, 1.0);
  lowp float gaussianWeight = weight * (1.0 - distanceFromCentralColor);
  gaussianWeightTotal += gaussianWeight;
  sum += sampleColor * gaussianWeight;
}
void main() {
  centralColor = texture2D(inputImageTexture, blurCoordinates[4]);
  gaussianWeightTotal = 0.18;
  sum = centralColor * 0.18;
  accumulate(blurCoordinates[0], 0.05);
  accumulate(blurCoordinates[1], 0.09);
  accumulate(blurCoordinates[2], 0.12);
  accumulate(blurCoordinates[3], 0.15);
  accumulate(blurCoordinates[5], 0.15);
  accumulate(blurCoordinates[6], 0.12);
  accumulate(blurCoordinates[7], 0.09);
  accumulate(blurCoordinates[8], 0.05);
  gl_FragColor = sum / gaussianWeightTotal;
}
)";

}  // namespace

PixBilateralFilter::PixBilateralFilter() : PixGaussianBlurFilter(kBilateralFilterVertexShader, kBilateralFilterFragmentShader) {
  firstDistanceNormalizationFactorUniform_ = uniformLocation(filterProgram_, "distanceNormalizationFactor");
  secondDistanceNormalizationFactorUniform_ = uniformLocation(secondFilterProgram_, "distanceNormalizationFactor");
  setTexelSpacingMultiplier(4.0f);
  setDistanceNormalizationFactor(8.0f);
}

// Both passes get the value; otherwise the two passes would weigh colour distance differently.
void PixBilateralFilter::setDistanceNormalizationFactor(float value) {
  distanceNormalizationFactor_ = value;
  setFloat(value, firstDistanceNormalizationFactorUniform_, filterProgram_);
  setFloat(value, secondDistanceNormalizationFactorUniform_, secondFilterProgram_);
}

}  // namespace pix
