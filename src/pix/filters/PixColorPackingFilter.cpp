/*
 * Packs the red channel of a 2 × 2 neighbourhood into one output pixel at half the input size. The
 * reduction vertex shader is paired with a fragment shader that reads four corner varyings, and
 * setupFilterForSize uploads texelWidth and texelHeight to that program.
 */
#include "pix/filters/PixColorPackingFilter.h"

#include "pix/PixContext.h"
#include "pix/filters/PixAverageColor.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kColorPackingFilterFragmentShader = R"(precision lowp float;
uniform sampler2D inputImageTexture;
varying highp vec2 upperLeftInputTextureCoordinate;
varying highp vec2 upperRightInputTextureCoordinate;
varying highp vec2 lowerLeftInputTextureCoordinate;
varying highp vec2 lowerRightInputTextureCoordinate;
void main() {
  float upperLeftIntensity = texture2D(inputImageTexture, upperLeftInputTextureCoordinate).r;
  float upperRightIntensity = texture2D(inputImageTexture, upperRightInputTextureCoordinate).r;
  float lowerLeftIntensity = texture2D(inputImageTexture, lowerLeftInputTextureCoordinate).r;
  float lowerRightIntensity = texture2D(inputImageTexture, lowerRightInputTextureCoordinate).r;
  gl_FragColor = vec4(upperLeftIntensity, upperRightIntensity, lowerLeftIntensity, lowerRightIntensity);
}
)";
}  // namespace

PixColorPackingFilter::PixColorPackingFilter() : PixFilter(PixAverageColor::kReductionVertexShader, kColorPackingFilterFragmentShader) {
  texelWidthUniform_ = uniformLocation(filterProgram_, "texelWidth");
  texelHeightUniform_ = uniformLocation(filterProgram_, "texelHeight");
}

void PixColorPackingFilter::setupFilterForSize(PixSize) {
  // Half an input texel in texture coordinates: a 640-wide input gives 0.5 / 640 = 1/1280.
  texelWidth_ = 0.5f / inputTextureSize_.width;
  texelHeight_ = 0.5f / inputTextureSize_.height;
  // The upload runs synchronously on the context queue with the program active, since glUniform
  // writes to the bound program.
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    glUniform1f(texelWidthUniform_, texelWidth_);
    glUniform1f(texelHeightUniform_, texelHeight_);
  });
}

PixSize PixColorPackingFilter::outputFrameSize() const {
  // 640 × 480 in gives 320 × 240 out.
  return {inputTextureSize_.width * 0.5f, inputTextureSize_.height * 0.5f};
}

PixSize PixColorPackingFilter::sizeOfFBO() {
  const PixSize maximum = maximumOutputSize();
  // A maximum output size that is set wins when it is no wider than the input; otherwise the
  // half-size frame is used.
  if (!maximum.isZero() && maximum.width <= inputTextureSize_.width) return maximum;
  return outputFrameSize();
}

}  // namespace pix
