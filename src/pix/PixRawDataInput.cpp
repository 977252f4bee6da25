/*
 * Makes caller-provided bytes a pipeline source. Each upload copies the bytes into the output
 * texture synchronously on the context queue, using the stored size, format and type.
 * `processData` then queues a single pass that gives every target the size and a new frame with an
 * invalid time. `dataUpdateSemaphore_` limits pending passes to one, and extra calls are silently
 * dropped.
 */
#include "pix/PixRawDataInput.h"

#include "pix/PixContext.h"
#include "platform/gl/TextureUpload.h"

namespace pix {

PixRawDataInput::PixRawDataInput(const uint8_t* bytes, PixSize size, GLenum pixelFormat, GLenum pixelType)
    : uploadedImageSize_(size), pixelFormat_(pixelFormat), pixelType_(pixelType) {
  uploadBytes(bytes);
}

void PixRawDataInput::uploadBytes(const uint8_t* bytes) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    initializeOutputTextureIfNeeded();
    glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
    // Rows are read with no padding, as with RGB bytes at width 5, which makes 15-byte rows. The
    // default of 4 is restored afterwards for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // BGRA and other non-RGB formats are stored with an RGBA internal format.
    plat::texImage2D(pixelFormat_ == GL_RGB ? GL_RGB : GL_RGBA, static_cast<GLsizei>(uploadedImageSize_.width),
                     static_cast<GLsizei>(uploadedImageSize_.height), pixelFormat_, pixelType_, bytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  });
}

void PixRawDataInput::updateDataFromBytes(const uint8_t* bytes, PixSize size) {
  // Must be set before uploading, because `uploadBytes` reads the size.
  uploadedImageSize_ = size;
  uploadBytes(bytes);
}

void PixRawDataInput::processData() {
  if (!dataUpdateSemaphore_.tryWait()) return;
  auto self = shared_from_this();
  dispatchAsyncOnContextQueue([self] {
    auto targets = self->targets_;
    auto indices = self->targetTextureIndices_;
    for (size_t i = 0; i < targets.size(); ++i) {
      targets[i]->setInputSize(self->outputImageSize(), indices[i]);
      targets[i]->newFrameReadyAtTime(plat::MediaTime::invalid(), indices[i]);
    }
    self->dataUpdateSemaphore_.signal();
  });
}

}  // namespace pix
