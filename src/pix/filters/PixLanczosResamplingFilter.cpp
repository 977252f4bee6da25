// Both passes run in the output's orientation: the first pass reads the
// input through its rotation, so for a quarter turn the axis it samples is
// the input's x axis, one incoming texel being 1 / incoming width there;
// it keeps the incoming extent across that axis and resamples along it.
#include "pix/filters/PixLanczosResamplingFilter.h"

#include "pix/PixContext.h"
#include "pix/filters/PixNineTapKernel.h"

namespace pix {

namespace {
const char* const kLanczosResamplingFilterFragmentShader = R"(uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate;
varying highp vec2 blurCoordinates[9];
void main() {
  highp vec4 fragmentColor = texture2D(inputImageTexture, blurCoordinates[4]) * 0.38026;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[3]) * 0.27667;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[5]) * 0.27667;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[2]) * 0.08074;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[6]) * 0.08074;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[1]) * -0.02612;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[7]) * -0.02612;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[0]) * -0.02143;
  fragmentColor += texture2D(inputImageTexture, blurCoordinates[8]) * -0.02143;
  gl_FragColor = fragmentColor;
}
)";
}  // namespace

PixLanczosResamplingFilter::PixLanczosResamplingFilter()
    : PixTwoPassTextureSamplingFilter(kNineStepVertexShader, kLanczosResamplingFilterFragmentShader, kNineStepVertexShader,
                                      kLanczosResamplingFilterFragmentShader) {}

void PixLanczosResamplingFilter::setInputSize(PixSize size, int textureIndex) {
  // Under a forced processing size the inherited call keeps the
  // framebuffers, but the first pass's follows the incoming size.
  const bool incomingChanged = !size.isZero() && !(size == originalImageSize_);
  originalImageSize_ = size;
  PixTwoPassTextureSamplingFilter::setInputSize(size, textureIndex);
  if (incomingChanged) recreateFilterFBO();
}

PixSize PixLanczosResamplingFilter::orientedOriginalSize() const {
  return isQuarterTurn(inputRotation_) ? PixSize{originalImageSize_.height, originalImageSize_.width}
                                       : originalImageSize_;
}

PixSize PixLanczosResamplingFilter::firstPassSize() {
  return {orientedOriginalSize().width, sizeOfFBO().height};
}

void PixLanczosResamplingFilter::setupFilterForSize(PixSize) {
  const PixSize incoming = orientedOriginalSize();
  if (incoming.width <= 0 || incoming.height <= 0) return;
  // The inherited offsets measured in incoming texels: (0, 1 / height) or,
  // for quarter turns, (1 / height, 0) in the oriented size, then
  // (1 / width, 0).
  PixTwoPassTextureSamplingFilter::setupFilterForSize(incoming);
}

void PixLanczosResamplingFilter::createFilterFBOofSize(PixSize) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    if (!filterFramebuffer_) PixFilter::createFilterFBOofSize(firstPassSize());
    createSecondFilterFBOofSize(sizeOfFBO());
  });
}

void PixLanczosResamplingFilter::setFilterFBO() {
  const PixSize size = firstPassSize();
  if (!filterFramebuffer_) {
    PixFilter::createFilterFBOofSize(size);
    setupFilterForSize(sizeOfFBO());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
}

}  // namespace pix
