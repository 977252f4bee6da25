/*
 * Draws through two programs in turn: the inherited program renders into the inherited framebuffer
 * and texture, then the second program reads that texture and renders into a second framebuffer
 * whose texture is the filter's output. setFilterFBO and setSecondFilterFBO create both
 * framebuffers lazily at sizeOfFBO(), and they are destroyed together. Uniform values recorded
 * through setAndExecuteUniformStateCallbackAtIndex are kept per program and replayed before each
 * pass. With monochrome input the first pass is skipped and the second reads the source directly.
 */
#include "pix/PixTwoPassFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"

namespace pix {

PixTwoPassFilter::PixTwoPassFilter(const std::string& firstVertexShader, const std::string& firstFragmentShader,
                                   const std::string& secondVertexShader, const std::string& secondFragmentShader)
    : PixFilter(firstVertexShader, firstFragmentShader) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    secondFilterProgram_ =
        linkedProgram(secondVertexShader, secondFragmentShader, {"position", "inputTextureCoordinate"});
    secondFilterPositionAttribute_ = static_cast<GLint>(secondFilterProgram_->attributeIndex("position"));
    secondFilterTextureCoordinateAttribute_ =
        static_cast<GLint>(secondFilterProgram_->attributeIndex("inputTextureCoordinate"));
    secondFilterInputTextureUniform_ = secondFilterProgram_->uniformIndex("inputImageTexture");
    secondFilterInputTextureUniform2_ = secondFilterProgram_->uniformIndex("inputImageTexture2");
    PixContext::setActiveShaderProgram(secondFilterProgram_);
    glEnableVertexAttribArray(static_cast<GLuint>(secondFilterPositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(secondFilterTextureCoordinateAttribute_));
  });
}

PixTwoPassFilter::PixTwoPassFilter(const std::string& firstFragmentShader, const std::string& secondFragmentShader)
    : PixTwoPassFilter(kPixVertexShaderString, firstFragmentShader, kPixVertexShaderString, secondFragmentShader) {}

PixTwoPassFilter::~PixTwoPassFilter() {
  dispatchSyncOnContextQueue([&] {
    PixTwoPassFilter::destroyFilterFBO();
    PixTwoPassFilter::deleteOutputTexture();
  });
}

void PixTwoPassFilter::initializeSecondOutputTextureIfNeeded() {
  dispatchSyncOnContextQueue([&] {
    if (secondFilterOutputTexture_) return;
    PixContext::useImageProcessingContext();
    secondFilterOutputTexture_ = plat::GlTexture::make();
    glBindTexture(GL_TEXTURE_2D, secondFilterOutputTexture_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  });
}

void PixTwoPassFilter::deleteOutputTexture() {
  // Returns without visiting the queue when neither texture exists, so repeated calls, such as the
  // destructor's after recreateFilterFBO, cost nothing.
  if (!outputTexture_ && !secondFilterOutputTexture_) return;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    outputTexture_.reset();
    secondFilterOutputTexture_.reset();
  });
}

void PixTwoPassFilter::createFilterFBOofSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // An existing first framebuffer is kept; the second is always made anew, at sizeOfFBO() rather
    // than at the size passed in.
    if (!filterFramebuffer_) PixFilter::createFilterFBOofSize(size);
    createSecondFilterFBOofSize(sizeOfFBO());
  });
}

void PixTwoPassFilter::createSecondFilterFBOofSize(PixSize size) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // Unit 1 is made active so the texture bind inside initializeSecondOutputTextureIfNeeded
    // leaves units 2 and 3 untouched, since the passes use those units for their inputs.
    glActiveTexture(GL_TEXTURE1);
    secondFilterFramebuffer_ = plat::GlFramebuffer::make();
    glBindFramebuffer(GL_FRAMEBUFFER, secondFilterFramebuffer_.get());
    initializeSecondOutputTextureIfNeeded();
    attachOutputStorage(secondFilterOutputTexture_.get(), size);
  });
}

void PixTwoPassFilter::recreateFilterFBO() {
  // Only releases; the next setFilterFBO or setSecondFilterFBO rebuilds each at the current
  // sizeOfFBO() and reruns setupFilterForSize.
  destroyFilterFBO();
  deleteOutputTexture();
}

void PixTwoPassFilter::destroyFilterFBO() {
  if (!filterFramebuffer_ && !secondFilterFramebuffer_) return;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    filterFramebuffer_.reset();
    secondFilterFramebuffer_.reset();
  });
}

void PixTwoPassFilter::setFilterFBO() {
  PixSize size = sizeOfFBO();
  // Calls the base creator rather than the override, so only the first framebuffer is made here;
  // the second waits for setSecondFilterFBO.
  if (!filterFramebuffer_) {
    PixFilter::createFilterFBOofSize(size);
    setupFilterForSize(size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
}

void PixTwoPassFilter::setSecondFilterFBO() {
  PixSize size = sizeOfFBO();
  if (!secondFilterFramebuffer_) {
    // The override keeps an existing first framebuffer and adds the second; with monochrome input,
    // where no first pass ran, it makes both.
    createFilterFBOofSize(size);
    setupFilterForSize(size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, secondFilterFramebuffer_.get());
  glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
}

void PixTwoPassFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                   GLuint sourceTexture) {
  if (preventRendering_) return;
  // With monochrome input the first pass is skipped, and the second pass below reads the source
  // texture with the caller's coordinates.
  if (!currentlyReceivingMonochromeInput_)
    PixFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
  PixContext::setActiveShaderProgram(secondFilterProgram_);
  // Units 2 and 3 are emptied before the second framebuffer is bound, so no texture an earlier
  // draw left there stays bound while this pass writes.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, 0);
  setSecondFilterFBO();
  setUniformsForProgramAtIndex(1);
  glActiveTexture(GL_TEXTURE3);
  const GLfloat* secondCoordinates;
  GLuint secondSource;
  bool oneToOne;
  if (currentlyReceivingMonochromeInput_) {
    secondSource = sourceTexture;
    secondCoordinates = textureCoordinates;
    oneToOne = drawsOneToOne(vertices, textureCoordinates, secondPassSamplesTexelCentres_);
  } else {
    // The first pass's result has this pass's size and no rotation.
    secondSource = outputTexture_.get();
    secondCoordinates = coordinatesForRotation(PixRotationNone);
    // Nearest sampling is used only while the filter reads texel centres and the quad fills the
    // frame, so each output pixel falls on one texel of the equal-sized first-pass result.
    oneToOne = secondPassSamplesTexelCentres_ && coversWholeFrame(vertices);
  }
  glBindTexture(GL_TEXTURE_2D, secondSource);
  plat::ScopedNearestSampling nearest(secondSource, oneToOne);
  glUniform1i(secondFilterInputTextureUniform_, 3);
  // A quad smaller than the frame leaves pixels undrawn; clearing to opaque black first keeps the
  // previous frame out of them.
  if (!coversWholeFrame(vertices)) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  plat::drawQuad(secondFilterPositionAttribute_, vertices, secondFilterTextureCoordinateAttribute_, secondCoordinates);
  // After the second pass only its output is still needed, so the first input's delegate is told
  // it may drop its texture and the first-pass framebuffer and texture are released for
  // setFilterFBO to rebuild next frame. Clearing the flag makes this happen once per request.
  if (shouldConserveMemoryForNextFrame_) {
    if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
    filterFramebuffer_.reset();
    outputTexture_.reset();
    shouldConserveMemoryForNextFrame_ = false;
  }
}

void PixTwoPassFilter::prepareForImageCapture() {
  if (preparedToCaptureImage_) return;
  preparedToCaptureImage_ = true;
}

void PixTwoPassFilter::setAndExecuteUniformStateCallbackAtIndex(GLint uniform, GLProgram* program,
                                                                UniformBlock block) {
  // Blocks are kept per program because uniform locations of the two programs can coincide; any
  // program other than the first counts as the second. A later block for the same uniform replaces
  // the earlier one, and each block also runs at once.
  if (program == filterProgram_.get()) uniformStateRestorationBlocks_[uniform] = block;
  else secondProgramUniformStateRestorationBlocks_[uniform] = block;
  block();
}

void PixTwoPassFilter::setUniformsForProgramAtIndex(unsigned programIndex) {
  auto& blocks = programIndex == 0 ? uniformStateRestorationBlocks_ : secondProgramUniformStateRestorationBlocks_;
  for (auto& entry : blocks) entry.second();
}

}  // namespace pix
