#include "pix/PixTwoInputFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace pix {

const char* const kPixTwoInputTextureVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "varying vec2 textureCoordinate; varying vec2 textureCoordinate2; void main() { gl_Position = position; "
    "textureCoordinate = inputTextureCoordinate.xy; textureCoordinate2 = inputTextureCoordinate2.xy; }";

PixTwoInputFilter::PixTwoInputFilter(const std::string& fragmentShader)
    : PixTwoInputFilter(kPixTwoInputTextureVertexShaderString, fragmentShader) {}

PixTwoInputFilter::PixTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                                     const std::vector<std::string>& attributes)
    : PixFilter(vertexShader, fragmentShader, attributes) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    filterSecondTextureCoordinateAttribute_ =
        static_cast<GLint>(filterProgram_->attributeIndex("inputTextureCoordinate2"));
    filterInputTextureUniform2_ = filterProgram_->uniformIndex("inputImageTexture2");
    glEnableVertexAttribArray(static_cast<GLuint>(filterSecondTextureCoordinateAttribute_));
  });
}

void PixTwoInputFilter::bindAdditionalInputs() {
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, filterSourceTexture2_);
  glUniform1i(filterInputTextureUniform2_, 3);
  glVertexAttribPointer(static_cast<GLuint>(filterSecondTextureCoordinateAttribute_), 2, GL_FLOAT, GL_FALSE, 0,
                        coordinatesForRotation(inputRotation2_));
}

void PixTwoInputFilter::releaseInputTexturesIfNeeded() {
  if (!shouldConserveMemoryForNextFrame_) return;
  if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
  if (secondTextureDelegate_) secondTextureDelegate_->textureNoLongerNeededForTarget(this);
  shouldConserveMemoryForNextFrame_ = false;
}

void PixTwoInputFilter::setInputTexture(GLuint texture, int textureIndex) {
  if (textureIndex == 0) {
    filterSourceTexture_ = texture;
    hasSetFirstTexture_ = true;
  } else {
    filterSourceTexture2_ = texture;
  }
}

void PixTwoInputFilter::setInputSize(PixSize size, int textureIndex) {
  if (textureIndex != 0) return;
  PixFilter::setInputSize(size, textureIndex);
  if (size.isZero()) hasSetFirstTexture_ = false;
}

void PixTwoInputFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  if (textureIndex == 0) inputRotation_ = rotation;
  else inputRotation2_ = rotation;
}

PixSize PixTwoInputFilter::rotatedSize(PixSize size, int textureIndex) const {
  PixRotationMode rotation = textureIndex == 0 ? inputRotation_ : inputRotation2_;
  if (isQuarterTurn(rotation)) return {size.height, size.width};
  return size;
}

void PixTwoInputFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) {
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  if (hasReceivedFirstFrame_ && hasReceivedSecondFrame_) return;
  bool movingMeetsStill = false;
  if (textureIndex == 0) {
    hasReceivedFirstFrame_ = true;
    firstFrameTime_ = frameTime;
    if (secondFrameCheckDisabled_) hasReceivedSecondFrame_ = true;
    movingMeetsStill = !frameTime.isIndefinite() && secondFrameTime_.isIndefinite();
  } else {
    hasReceivedSecondFrame_ = true;
    secondFrameTime_ = frameTime;
    if (firstFrameCheckDisabled_) hasReceivedFirstFrame_ = true;
    movingMeetsStill = !frameTime.isIndefinite() && firstFrameTime_.isIndefinite();
  }
  if ((hasReceivedFirstFrame_ && hasReceivedSecondFrame_) || movingMeetsStill) {
    plat::MediaTime passOn = firstFrameTime_.isIndefinite() ? secondFrameTime_ : firstFrameTime_;
    PixFilter::newFrameReadyAtTime(passOn, 0);
    hasReceivedFirstFrame_ = false;
    hasReceivedSecondFrame_ = false;
  }
}

void PixTwoInputFilter::setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) {
  if (textureIndex == 0) firstTextureDelegate_ = delegate;
  else secondTextureDelegate_ = delegate;
}

}  // namespace pix
