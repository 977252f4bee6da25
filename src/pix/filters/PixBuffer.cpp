/*
 * Keeps a deque of output textures as a frame delay: the front is handed to targets and the back
 * is drawn into. GL work runs synchronously on the context queue with the processing context
 * current. newFrameReadyAtTime publishes the front, then rotates the deque so the old front
 * becomes the back and draws the new frame there.
 */
#include "pix/filters/PixBuffer.h"

#include "pix/PixContext.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/TextureUpload.h"

namespace pix {

PixBuffer::PixBuffer() {
  // Starts with one texture, matching the default bufferSize_ of 1.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    bufferedTextures_.push_back(generateTexture());
  });
}

PixBuffer::~PixBuffer() {
  // The textures are dropped on the context queue so they are released while the processing
  // context is current.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    bufferedTextures_.clear();
  });
}

plat::GlTexture PixBuffer::generateTexture() {
  plat::GlTexture texture;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE0);
    texture = plat::GlTexture::make();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(outputTextureOptions_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(outputTextureOptions_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(outputTextureOptions_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(outputTextureOptions_.wrapT));
    const PixSize size = sizeOfFBO();
    // Before the first frame the size is zero, so no storage is allocated here;
    // renderToTextureWithVertices allocates it each frame.
    if (size.width > 0 && size.height > 0)
      plat::texImage2D(outputTextureOptions_.internalFormat, static_cast<GLsizei>(size.width),
                       static_cast<GLsizei>(size.height), outputTextureOptions_.format, outputTextureOptions_.type,
                       nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
  });
  return texture;
}

void PixBuffer::setBufferSize(unsigned size) {
  if (size == 0 || size == bufferSize_) return;
  // New textures are appended at the newest end and shrinking drops the newest, so the oldest
  // frame stays at the front.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    while (bufferedTextures_.size() < size) bufferedTextures_.push_back(generateTexture());
    while (bufferedTextures_.size() > size) bufferedTextures_.pop_back();
  });
  bufferSize_ = size;
}

GLuint PixBuffer::textureForOutput() { return bufferedTextures_.front().get(); }

void PixBuffer::newFrameReadyAtTime(const plat::MediaTime& frameTime, int) {
  // The retain count is set to the number of targets before they are told about the texture.
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  // The targets render from the oldest texture now...
  notifyTargetsAboutNewOutputTexture();
  informTargetsAboutNewFrameAtTime(frameTime);
  // ...then the slot is reused for the new frame.
  if (bufferSize_ < 2) {
    glFinish();
  } else {
    bufferedTextures_.push_back(std::move(bufferedTextures_.front()));
    bufferedTextures_.pop_front();
  }
  renderToTextureWithVertices(kImageVertices, coordinatesForRotation(inputRotation_), filterSourceTexture_);
}

void PixBuffer::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                            GLuint sourceTexture) {
  // A filter with rendering prevented leaves the newest slot with its old contents.
  if (preventRendering_) return;
  PixContext::setActiveShaderProgram(filterProgram_);
  setFilterFBO();
  const PixSize size = sizeOfFBO();
  // Storage follows the frame size; a texture made before the first frame has none yet.
  GLuint target = bufferedTextures_.back().get();
  glBindTexture(GL_TEXTURE_2D, target);
  plat::texImage2D(outputTextureOptions_.internalFormat, static_cast<GLsizei>(size.width),
                   static_cast<GLsizei>(size.height), outputTextureOptions_.format, outputTextureOptions_.type,
                   nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glClearColor(backgroundColorRed_, backgroundColorGreen_, backgroundColorBlue_, backgroundColorAlpha_);
  glClear(GL_COLOR_BUFFER_BIT);
  // The source goes on texture unit 2, the unit the sampler uniform is set to.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, sourceTexture);
  glUniform1i(filterInputTextureUniform_, 2);
  plat::drawQuad(filterPositionAttribute_, vertices, filterTextureCoordinateAttribute_, textureCoordinates);
}

}  // namespace pix
