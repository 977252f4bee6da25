/*
 * Sharpens an image on the GPU. The vertex shader works out the four neighbour coordinates one
 * step away and the centre and edge weights, and the fragment shader takes the weighted neighbours
 * from the weighted centre. The constructor looks up the three uniforms and starts at sharpness 0,
 * where the output colour equals the input colour. The step uniforms are only written in
 * setupFilterForSize, from the frame size it receives.
 */
#include "pix/filters/PixSharpenFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {

// The weights are computed per vertex and passed down as varyings. They sum to (1 + 4s) - 4s = 1,
// so flat regions keep their colour. For example, sharpness 0.5 gives a centre weight of 3.0 and
// 0.5 for each neighbour.
const char* const kSharpenFilterVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float imageWidthFactor;
uniform float imageHeightFactor;
uniform float sharpness;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying float centerMultiplier;
varying float edgeMultiplier;
void main() {
  gl_Position = position;
  mediump vec2 widthStep = vec2(imageWidthFactor, 0.0);
  mediump vec2 heightStep = vec2(0.0, imageHeightFactor);
  textureCoordinate = inputTextureCoordinate.xy;
  leftTextureCoordinate = inputTextureCoordinate.xy - widthStep;
  rightTextureCoordinate = inputTextureCoordinate.xy + widthStep;
  topTextureCoordinate = inputTextureCoordinate.xy + heightStep;
  bottomTextureCoordinate = inputTextureCoordinate.xy - heightStep;
  centerMultiplier = 1.0 + 4.0 * sharpness;
  edgeMultiplier = sharpness;
}
)";

// A pixel brighter than its neighbours is pushed further up. With centre 0.6, neighbours 0.4 and
// sharpness 1, the result is 5 x 0.6 - 4 x 0.4 = 1.4 before the framebuffer stores it.
const char* const kSharpenFilterFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
varying highp vec2 leftTextureCoordinate;
varying highp vec2 rightTextureCoordinate;
varying highp vec2 topTextureCoordinate;
varying highp vec2 bottomTextureCoordinate;
varying highp float centerMultiplier;
varying highp float edgeMultiplier;
uniform sampler2D inputImageTexture;
void main() {
  mediump vec3 textureColor = texture2D(inputImageTexture, textureCoordinate).rgb;
  mediump vec3 leftTextureColor = texture2D(inputImageTexture, leftTextureCoordinate).rgb;
  mediump vec3 rightTextureColor = texture2D(inputImageTexture, rightTextureCoordinate).rgb;
  mediump vec3 topTextureColor = texture2D(inputImageTexture, topTextureCoordinate).rgb;
  mediump vec3 bottomTextureColor = texture2D(inputImageTexture, bottomTextureCoordinate).rgb;
  gl_FragColor = vec4((textureColor * centerMultiplier - (leftTextureColor * edgeMultiplier
      + rightTextureColor * edgeMultiplier + topTextureColor * edgeMultiplier
      + bottomTextureColor * edgeMultiplier)), texture2D(inputImageTexture, bottomTextureCoordinate).w);
}
)";

}  // namespace

// Uniform locations are looked up once from the linked program. setSharpness(0) then stores the
// value and writes the uniform, so sharpness() and the shader agree from the start.
PixSharpenFilter::PixSharpenFilter() : PixFilter(kSharpenFilterVertexShader, kSharpenFilterFragmentShader) {
  sharpnessUniform_ = uniformLocation(filterProgram_, "sharpness");
  imageWidthFactorUniform_ = uniformLocation(filterProgram_, "imageWidthFactor");
  imageHeightFactorUniform_ = uniformLocation(filterProgram_, "imageHeightFactor");
  setSharpness(0.0f);
}

void PixSharpenFilter::setSharpness(float value) {
  sharpness_ = value;
  setFloat(value, sharpnessUniform_, filterProgram_);
}

// Each step is one texel, for example 1/640 and 1/480 for a 640x480 frame. The uniforms are
// written synchronously on the context queue with the program made active, because GL uniform
// calls apply to the bound program.
void PixSharpenFilter::setupFilterForSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    // For a quarter-turned input, width and height are exchanged before taking reciprocals, so
    // each step is one texel along the texture axis it moves on.
    const bool swap = isQuarterTurn(inputRotation_);
    glUniform1f(imageWidthFactorUniform_, 1.0f / (swap ? size.height : size.width));
    glUniform1f(imageHeightFactorUniform_, 1.0f / (swap ? size.width : size.height));
  });
}

}  // namespace pix
