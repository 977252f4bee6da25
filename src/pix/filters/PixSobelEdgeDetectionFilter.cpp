/*
 * Detects edges in two GPU passes. The first pass writes luminance; the second runs a Sobel
 * gradient over the 3x3 neighbourhood and writes its length times edgeStrength. The string
 * constructor is shared by variants that supply their own second-pass shader. Texel size follows
 * each new frame size until setTexelWidth or setTexelHeight fixes it, and the texel uniforms are
 * written both on a size change and each time the second program's uniforms are set.
 */
#include "pix/filters/PixSobelEdgeDetectionFilter.h"

#include "pix/GLProgram.h"
#include "pix/Pix3x3TextureSamplingFilter.h"
#include "pix/PixContext.h"
#include "pix/filters/PixNeighbourhoodShader.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {

// The three luminance weights sum to 1, so white stays at 1. Alpha passes through unchanged.
const char* const kSobelEdgeDetectionFilterLuminanceFragmentShader = R"(precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main() {
  vec4 textureColor = texture2D(inputImageTexture, textureCoordinate);
  gl_FragColor = vec4(vec3(dot(textureColor.rgb, W)), textureColor.a);
}
)";

std::string sobelShader() {
  return neighbourhoodShader(
      std::string(kPixSobelGradient) +
      "  gl_FragColor = vec4(vec3(length(vec2(h, v)) * edgeStrength), 1.0);\n",
      "uniform float edgeStrength;");
}

}  // namespace

PixSobelEdgeDetectionFilter::PixSobelEdgeDetectionFilter() : PixSobelEdgeDetectionFilter(sobelShader()) {}

PixSobelEdgeDetectionFilter::PixSobelEdgeDetectionFilter(const std::string& fragmentShader)
    : PixTwoPassFilter(kPixVertexShaderString, kSobelEdgeDetectionFilterLuminanceFragmentShader, kPixNearbyTexelSamplingVertexShaderString,
                       fragmentShader) {
  hasOverriddenImageSizeFactor_ = false;
  // The luminance pass reads each texel's centre, the gradient pass the
  // centres of the eight neighbours, until a texel size is set by hand.
  samplesInputAtTexelCentres_ = true;
  secondPassSamplesTexelCentres_ = true;
  texelWidthUniform_ = uniformLocation(secondFilterProgram_, "texelWidth");
  texelHeightUniform_ = uniformLocation(secondFilterProgram_, "texelHeight");
  edgeStrengthUniform_ = uniformLocation(secondFilterProgram_, "edgeStrength");
  setEdgeStrength(1.0f);
}

void PixSobelEdgeDetectionFilter::setupFilterForSize(PixSize size) {
  // Once a texel size has been set by hand, later frame sizes leave both values alone.
  if (hasOverriddenImageSizeFactor_) return;
  // For example, a 640x480 frame gives 1/640 and 1/480.
  texelWidth_ = 1.0f / size.width;
  texelHeight_ = 1.0f / size.height;
  dispatchSyncOnContextQueue([&] {
    // The program that was active is restored afterwards, so drawing with another program is not
    // left with this one bound.
    auto previous = PixContext::sharedImageProcessingContext().currentShaderProgram();
    PixContext::setActiveShaderProgram(secondFilterProgram_);
    glUniform1f(texelWidthUniform_, texelWidth_);
    glUniform1f(texelHeightUniform_, texelHeight_);
    if (previous) PixContext::setActiveShaderProgram(previous);
  });
}

void PixSobelEdgeDetectionFilter::setUniformsForProgramAtIndex(unsigned programIndex) {
  PixTwoPassFilter::setUniformsForProgramAtIndex(programIndex);
  // Only the second program (index 1) reads the texel uniforms, so they are written again whenever
  // that program's uniforms are set.
  if (programIndex == 1) {
    glUniform1f(texelWidthUniform_, texelWidth_);
    glUniform1f(texelHeightUniform_, texelHeight_);
  }
}

void PixSobelEdgeDetectionFilter::setTexelWidth(float value) {
  hasOverriddenImageSizeFactor_ = true;
  // Setting either dimension by hand turns off texel-centre sampling for the second pass. It also
  // stops setupFilterForSize from overwriting both values.
  secondPassSamplesTexelCentres_ = false;
  texelWidth_ = value;
  setFloat(value, texelWidthUniform_, secondFilterProgram_);
}

void PixSobelEdgeDetectionFilter::setTexelHeight(float value) {
  hasOverriddenImageSizeFactor_ = true;
  secondPassSamplesTexelCentres_ = false;
  texelHeight_ = value;
  setFloat(value, texelHeightUniform_, secondFilterProgram_);
}

// Edge strength is written only into the second program, the one running the gradient shader.
void PixSobelEdgeDetectionFilter::setEdgeStrength(float value) {
  edgeStrength_ = value;
  setFloat(value, edgeStrengthUniform_, secondFilterProgram_);
}

}  // namespace pix
