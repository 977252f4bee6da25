#include "pix/filters/PixDirectionalNonMaximumSuppressionFilter.h"

#include <map>
#include <utility>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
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

// The same test read with nearest filtering from snapped directions. A
// neighbour lies a whole texel away along a component of 0 or 255 and 1/255
// texel towards the sampling side along a component of 128; there linear
// filtering weighs the next texel 1 in 256 and rounds, in whole bytes,
// which byteLerp repeats; magnitudes compare in whole bytes, as the
// filtered fetches of the plain shader do.
const char* const kDirectionalNonMaximumSuppressionTexelCentreFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform mediump float upperThreshold;
uniform mediump float lowerThreshold;
float byteAt(vec2 texels) {
  return floor(texture2D(inputImageTexture, textureCoordinate + texels * vec2(texelWidth, texelHeight)).r * 255.0 + 0.5);
}
float byteLerp(float a, float b, float weight) {
  return a + floor((weight * (b - a) + 128.0) / 256.0);
}
float sampledMagnitude(vec2 whole, vec2 offTexel, float side) {
  float a = byteAt(whole);
  float b = byteAt(whole + vec2(side, 0.0));
  float c = byteAt(whole + vec2(0.0, side));
  float d = byteAt(whole + vec2(side));
  return byteLerp(byteLerp(a, b, offTexel.x), byteLerp(c, d, offTexel.x), offTexel.y);
}
void main() {
  vec3 currentGradientAndDirection = texture2D(inputImageTexture, textureCoordinate).rgb;
  vec2 whole = floor(currentGradientAndDirection.gb * 2.0 - 1.0 + 0.5);
  vec2 offTexel = 1.0 - abs(whole);
  float currentMagnitude = floor(currentGradientAndDirection.r * 255.0 + 0.5);
  float multiplier = step(sampledMagnitude(whole, offTexel, 1.0), currentMagnitude);
  multiplier = multiplier * step(sampledMagnitude(-whole, offTexel, -1.0), currentMagnitude);
  float thresholdCompliance = smoothstep(lowerThreshold, upperThreshold, currentGradientAndDirection.r);
  multiplier = multiplier * thresholdCompliance;
  gl_FragColor = vec4(multiplier, multiplier, multiplier, 1.0);
}
)";

}  // namespace

PixDirectionalNonMaximumSuppressionFilter::PixDirectionalNonMaximumSuppressionFilter()
    : PixFilter(kDirectionalNonMaximumSuppressionFilterFragmentShader) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    auto& pass = texelCentrePass_;
    pass.program = linkedProgram(kPixVertexShaderString, kDirectionalNonMaximumSuppressionTexelCentreFragmentShader,
                                 {"position", "inputTextureCoordinate"});
    pass.position = static_cast<GLint>(pass.program->attributeIndex("position"));
    pass.coordinate = static_cast<GLint>(pass.program->attributeIndex("inputTextureCoordinate"));
    pass.input = pass.program->uniformIndex("inputImageTexture");
  });
  texelCentrePass_.texelWidth = uniformLocation(texelCentrePass_.program, "texelWidth");
  texelCentrePass_.texelHeight = uniformLocation(texelCentrePass_.program, "texelHeight");
  texelCentrePass_.upperThreshold = uniformLocation(texelCentrePass_.program, "upperThreshold");
  texelCentrePass_.lowerThreshold = uniformLocation(texelCentrePass_.program, "lowerThreshold");
  texelWidthUniform_ = uniformLocation(filterProgram_, "texelWidth");
  texelHeightUniform_ = uniformLocation(filterProgram_, "texelHeight");
  upperThresholdUniform_ = uniformLocation(filterProgram_, "upperThreshold");
  lowerThresholdUniform_ = uniformLocation(filterProgram_, "lowerThreshold");
  setUpperThreshold(0.5f);
  setLowerThreshold(0.1f);
}

void PixDirectionalNonMaximumSuppressionFilter::setupFilterForSize(PixSize size) {
  if (hasOverriddenImageSizeFactor_) return;
  texelWidth_ = 1.0f / size.width;
  texelHeight_ = 1.0f / size.height;
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    glUniform1f(texelWidthUniform_, texelWidth_);
    glUniform1f(texelHeightUniform_, texelHeight_);
  });
}

bool PixDirectionalNonMaximumSuppressionFilter::drawsTexelCentrePass(const GLfloat* vertices,
                                                                     const GLfloat* textureCoordinates) {
  return inputHoldsSnappedDirections_ && !hasOverriddenImageSizeFactor_ && !preventRendering_ &&
         inputRotation_ == PixRotationNone && drawsOneToOne(vertices, textureCoordinates, true);
}

void PixDirectionalNonMaximumSuppressionFilter::renderToTextureWithVertices(const GLfloat* vertices,
                                                                            const GLfloat* textureCoordinates,
                                                                            GLuint sourceTexture) {
  if (!drawsTexelCentrePass(vertices, textureCoordinates)) {
    PixFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    return;
  }
  // The framebuffer (and the texel size it brings) is made with the
  // filter's own program current; the texel-centre program gets the
  // parameters here, and the inherited draw, lent that program and no
  // recorded values, draws with it.
  setFilterFBO();
  const TexelCentrePass& pass = texelCentrePass_;
  PixContext::setActiveShaderProgram(pass.program);
  glUniform1f(pass.texelWidth, texelWidth_);
  glUniform1f(pass.texelHeight, texelHeight_);
  glUniform1f(pass.upperThreshold, upperThreshold_);
  glUniform1f(pass.lowerThreshold, lowerThreshold_);
  std::shared_ptr<GLProgram> program = pass.program;
  GLint locations[] = {pass.position, pass.coordinate, pass.input};
  std::map<GLint, UniformBlock> noBlocks;
  bool centres = true;
  auto exchange = [&] {
    std::swap(filterProgram_, program);
    std::swap(filterPositionAttribute_, locations[0]);
    std::swap(filterTextureCoordinateAttribute_, locations[1]);
    std::swap(filterInputTextureUniform_, locations[2]);
    std::swap(uniformStateRestorationBlocks_, noBlocks);
    std::swap(samplesInputAtTexelCentres_, centres);
  };
  exchange();
  PixFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
  exchange();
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
