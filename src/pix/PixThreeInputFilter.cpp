#include "pix/PixThreeInputFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace pix {

const char* const kPixThreeInputTextureVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "attribute vec4 inputTextureCoordinate3; varying vec2 textureCoordinate; varying vec2 textureCoordinate2; "
    "varying vec2 textureCoordinate3; void main() { gl_Position = position; textureCoordinate = "
    "inputTextureCoordinate.xy; textureCoordinate2 = inputTextureCoordinate2.xy; textureCoordinate3 = "
    "inputTextureCoordinate3.xy; }";

PixThreeInputFilter::PixThreeInputFilter(const std::string& fragmentShader)
    : PixThreeInputFilter(kPixThreeInputTextureVertexShaderString, fragmentShader) {}

PixThreeInputFilter::PixThreeInputFilter(const std::string& vertexShader, const std::string& fragmentShader)
    : PixTwoInputFilter(vertexShader, fragmentShader,
                        {"position", "inputTextureCoordinate", "inputTextureCoordinate2", "inputTextureCoordinate3"}) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    filterThirdTextureCoordinateAttribute_ =
        static_cast<GLint>(filterProgram_->attributeIndex("inputTextureCoordinate3"));
    filterInputTextureUniform3_ = filterProgram_->uniformIndex("inputImageTexture3");
    glEnableVertexAttribArray(static_cast<GLuint>(filterThirdTextureCoordinateAttribute_));
  });
}

void PixThreeInputFilter::bindAdditionalInputs() {
  PixTwoInputFilter::bindAdditionalInputs();
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, filterSourceTexture3_);
  glUniform1i(filterInputTextureUniform3_, 4);
  glVertexAttribPointer(static_cast<GLuint>(filterThirdTextureCoordinateAttribute_), 2, GL_FLOAT, GL_FALSE, 0,
                        coordinatesForRotation(inputRotation3_));
}

void PixThreeInputFilter::releaseInputTexturesIfNeeded() {
  if (!shouldConserveMemoryForNextFrame_) return;
  if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
  if (secondTextureDelegate_) secondTextureDelegate_->textureNoLongerNeededForTarget(this);
  if (thirdTextureDelegate_) thirdTextureDelegate_->textureNoLongerNeededForTarget(this);
  shouldConserveMemoryForNextFrame_ = false;
}

void PixThreeInputFilter::setInputTexture(GLuint texture, int textureIndex) {
  if (textureIndex == 0) {
    filterSourceTexture_ = texture;
    hasSetFirstTexture_ = true;
  } else if (textureIndex == 1) {
    filterSourceTexture2_ = texture;
    hasSetSecondTexture_ = true;
  } else {
    filterSourceTexture3_ = texture;
  }
}

void PixThreeInputFilter::setInputSize(PixSize size, int textureIndex) {
  if (textureIndex == 0) {
    PixTwoInputFilter::setInputSize(size, 0);
  } else if (textureIndex == 1 && size.isZero()) {
    hasSetSecondTexture_ = false;
  }
}

void PixThreeInputFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  if (textureIndex == 0) inputRotation_ = rotation;
  else if (textureIndex == 1) inputRotation2_ = rotation;
  else inputRotation3_ = rotation;
}

PixSize PixThreeInputFilter::rotatedSize(PixSize size, int textureIndex) const {
  PixRotationMode rotation = textureIndex == 0 ? inputRotation_ : (textureIndex == 1 ? inputRotation2_ : inputRotation3_);
  if (isQuarterTurn(rotation)) return {size.height, size.width};
  return size;
}

void PixThreeInputFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) {
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  if (hasReceivedFirstFrame_ && hasReceivedSecondFrame_ && hasReceivedThirdFrame_) return;
  bool movingMeetsStill = false;
  if (textureIndex == 0) {
    hasReceivedFirstFrame_ = true;
    firstFrameTime_ = frameTime;
    if (secondFrameCheckDisabled_) hasReceivedSecondFrame_ = true;
    if (thirdFrameCheckDisabled_) hasReceivedThirdFrame_ = true;
    movingMeetsStill = !frameTime.isIndefinite() && secondFrameTime_.isIndefinite();
  } else if (textureIndex == 1) {
    hasReceivedSecondFrame_ = true;
    secondFrameTime_ = frameTime;
    if (firstFrameCheckDisabled_) hasReceivedFirstFrame_ = true;
    if (thirdFrameCheckDisabled_) hasReceivedThirdFrame_ = true;
    movingMeetsStill = !frameTime.isIndefinite() && firstFrameTime_.isIndefinite();
  } else {
    hasReceivedThirdFrame_ = true;
    thirdFrameTime_ = frameTime;
    if (firstFrameCheckDisabled_) hasReceivedFirstFrame_ = true;
    if (secondFrameCheckDisabled_) hasReceivedSecondFrame_ = true;
    movingMeetsStill = !frameTime.isIndefinite() && firstFrameTime_.isIndefinite();
  }
  if ((hasReceivedFirstFrame_ && hasReceivedSecondFrame_ && hasReceivedThirdFrame_) || movingMeetsStill) {
    outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
    renderToTextureWithVertices(kImageVertices, coordinatesForRotation(inputRotation_), filterSourceTexture_);
    informTargetsAboutNewFrameAtTime(frameTime);
    hasReceivedFirstFrame_ = false;
    hasReceivedSecondFrame_ = false;
    hasReceivedThirdFrame_ = false;
  }
}

void PixThreeInputFilter::setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) {
  if (textureIndex == 0) firstTextureDelegate_ = delegate;
  else if (textureIndex == 1) secondTextureDelegate_ = delegate;
  else thirdTextureDelegate_ = delegate;
}

}  // namespace pix
