/*
 * Builds a fragment shader for the nine neighbour samples laid out by Pix3x3TextureSamplingFilter
 * and keeps the 3 x 3 kernel both on the CPU and in its uniform. The base class compiles the
 * shader first, then the uniform location is looked up and the stored kernel uploaded, so the
 * filter starts with the identity kernel. Each later setConvolutionKernel replaces the stored copy
 * and uploads it again.
 */
#include "pix/filters/Pix3x3ConvolutionFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

// Uploaded without transposing, so convolutionMatrix[i] is kernel row i.
std::string Pix3x3ConvolutionFilter::fragmentShaderWithOutput(const std::string& output) {
  // The output expression is spliced in as text, so it may use only names in scope here, chiefly
  // resultColor and centerColor; the centre is sampled as a vec4 so its alpha stays available.
  return std::string(R"(precision highp float;
uniform sampler2D inputImageTexture;
uniform highp mat3 convolutionMatrix;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
void main() {
  highp vec3 bottomColor = texture2D(inputImageTexture, bottomTextureCoordinate).rgb;
  highp vec3 bottomLeftColor = texture2D(inputImageTexture, bottomLeftTextureCoordinate).rgb;
  highp vec3 bottomRightColor = texture2D(inputImageTexture, bottomRightTextureCoordinate).rgb;
  highp vec4 centerColor = texture2D(inputImageTexture, textureCoordinate);
  highp vec3 leftColor = texture2D(inputImageTexture, leftTextureCoordinate).rgb;
  highp vec3 rightColor = texture2D(inputImageTexture, rightTextureCoordinate).rgb;
  highp vec3 topColor = texture2D(inputImageTexture, topTextureCoordinate).rgb;
  highp vec3 topRightColor = texture2D(inputImageTexture, topRightTextureCoordinate).rgb;
  highp vec3 topLeftColor = texture2D(inputImageTexture, topLeftTextureCoordinate).rgb;
  highp vec3 resultColor = topLeftColor * convolutionMatrix[0][0] + topColor * convolutionMatrix[0][1]
      + topRightColor * convolutionMatrix[0][2];
  resultColor += leftColor * convolutionMatrix[1][0] + centerColor.rgb * convolutionMatrix[1][1]
      + rightColor * convolutionMatrix[1][2];
  resultColor += bottomLeftColor * convolutionMatrix[2][0] + bottomColor * convolutionMatrix[2][1]
      + bottomRightColor * convolutionMatrix[2][2];
  gl_FragColor = )") + output + ";\n}\n";
}

// With the default kernel (1 at the centre, 0 elsewhere) resultColor equals the centre's RGB, so
// the filter passes its input through unchanged.
Pix3x3ConvolutionFilter::Pix3x3ConvolutionFilter()
    : Pix3x3ConvolutionFilter(fragmentShaderWithOutput("vec4(resultColor, centerColor.a)")) {}

Pix3x3ConvolutionFilter::Pix3x3ConvolutionFilter(const std::string& fragmentShader)
    : Pix3x3TextureSamplingFilter(fragmentShader) {
  convolutionMatrixUniform_ = uniformLocation(filterProgram_, "convolutionMatrix");
  // GL uniforms start at zero, so without this upload every weight would be 0 and the output black
  // until a kernel was set.
  setConvolutionKernel(convolutionKernel_);
}

// The stored copy is what convolutionKernel() returns and what the constructor uploads.
void Pix3x3ConvolutionFilter::setConvolutionKernel(const PixMatrix3x3& kernel) {
  convolutionKernel_ = kernel;
  setMatrix3f(kernel, convolutionMatrixUniform_, filterProgram_);
}

}  // namespace pix
