/*
 * Pulls each frame's pixels into memory when asked. The constructor picks either a passthrough or
 * a red/blue-swapping program, depending on whether the fast read-back already gives the wanted
 * order. `newFrameReadyAtTime` only marks the cached bytes stale. The next `rawBytesForImage`
 * either copies the texture directly or draws it into `dataTarget_` and reads that back, then
 * caches the result until the next frame or a size change.
 */
#include "pix/PixRawDataOutput.h"

#include <algorithm>
#include <cmath>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "platform/core/Log.h"
#include "platform/gl/QuadDraw.h"

namespace pix {

PixRawDataOutput::PixRawDataOutput(PixSize imageSize, bool resultsInBGRAFormat)
    : imageSize_(imageSize), outputBGRA_(resultsInBGRAFormat) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // Swizzle exactly when BGRA is wanted and the read-back gives RGBA.
    const bool swizzle = outputBGRA_ != PixContext::supportsFastTextureUpload();
    swizzle_ = swizzle;
    dataProgram_ = PixContext::sharedImageProcessingContext().programForVertexShaderString(
        kPixVertexShaderString, swizzle ? kPixColorSwizzlingFragmentShaderString : kPixPassthroughFragmentShaderString);
    // Programs come from the shared context and may already be linked by another user. Attributes
    // are added and linking happens only the first time.
    if (!dataProgram_->initialized()) {
      dataProgram_->addAttribute("position");
      dataProgram_->addAttribute("inputTextureCoordinate");
      dataProgram_->linkOrAbort();
    }
    dataPositionAttribute_ = static_cast<GLint>(dataProgram_->attributeIndex("position"));
    dataTextureCoordinateAttribute_ = static_cast<GLint>(dataProgram_->attributeIndex("inputTextureCoordinate"));
    dataInputTextureUniform_ = dataProgram_->uniformIndex("inputImageTexture");
  });
}

PixRawDataOutput::~PixRawDataOutput() {
  destroyDataFBO();
  // GL objects are released on the context queue with the context current.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    directRead_ = PixTextureReadBack();
  });
}

void PixRawDataOutput::createDataFBO() {
  // Reuses the framebuffer if the size matches, and otherwise recreates it at the new size.
  dataTarget_.bind(static_cast<int>(imageSize_.width), static_cast<int>(imageSize_.height));
}

void PixRawDataOutput::destroyDataFBO() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    dataTarget_.destroy();
  });
}

void PixRawDataOutput::setFilterFBO() { createDataFBO(); }

void PixRawDataOutput::renderAtInternalSize() {
  PixContext::setActiveShaderProgram(dataProgram_);
  setFilterFBO();  // the whole-frame quad below needs no clear
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, inputTextureForDisplay_);
  glUniform1i(dataInputTextureUniform_, 4);
  plat::drawQuad(dataPositionAttribute_, PixFilter::kImageVertices, dataTextureCoordinateAttribute_,
                 PixFilter::textureCoordinatesForRotation(PixRotationNone));
}

const uint8_t* PixRawDataOutput::rawBytesForImage() {
  const size_t bytes = static_cast<size_t>(imageSize_.width) * static_cast<size_t>(imageSize_.height) * 4;
  // The buffer is reallocated only when the size changed, so the returned pointer stays the same
  // between frames of equal size.
  if (rawBytesForImage_.size() != bytes) rawBytesForImage_.assign(bytes, 0);
  if (hasReadFromTheCurrentFrame_) return rawBytesForImage_.data();
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // Reading the texture directly needs no swizzle, a texture to read, and an input size equal to
    // `imageSize_`. Otherwise the frame is redrawn at `imageSize_` first.
    if (!swizzle_ && inputTextureForDisplay_ != 0 && inputSize_ == imageSize_) {
      directRead_.read(inputTextureForDisplay_, imageSize_, rawBytesForImage_);
      return;
    }
    renderAtInternalSize();
    dataTarget_.read(rawBytesForImage_.data());
  });
  hasReadFromTheCurrentFrame_ = true;
  return rawBytesForImage_.data();
}

PixColorBytes PixRawDataOutput::colorAtLocation(PixPoint location) {
  const uint8_t* pixels = rawBytesForImage();
  const float width = imageSize_.width, height = imageSize_.height;
  const float x = std::min(std::max(location.x, 0.0f), width - 1);
  // The y axis is flipped because read-back rows start at the bottom. For a 100x50 image, location
  // (10, 0) gives y = 50, which is clamped to 49, so the index is (49*100+10)*4 = 19640.
  const float y = std::min(std::max(height - location.y, 0.0f), height - 1);
  const size_t index = static_cast<size_t>(std::lround(y * width + x)) * 4;
  PixColorBytes color{pixels[index], pixels[index + 1], pixels[index + 2], pixels[index + 3]};
  // The buffer holds BGRA when BGRA was asked for, so the swap returns true red and blue.
  if (outputBGRA_) std::swap(color.red, color.blue);
  return color;
}

void PixRawDataOutput::setImageSize(PixSize size) {
  imageSize_ = size;
  // Drops the old framebuffer and bytes and marks the frame unread. The next read reallocates and
  // redraws at the new size.
  destroyDataFBO();
  rawBytesForImage_.clear();
  hasReadFromTheCurrentFrame_ = false;
}

void PixRawDataOutput::newFrameReadyAtTime(const plat::MediaTime&, int) {
  // Marked stale before the block runs, so a read from inside the block fetches the new frame.
  hasReadFromTheCurrentFrame_ = false;
  if (newFrameAvailableBlock_) newFrameAvailableBlock_();
}

}  // namespace pix
