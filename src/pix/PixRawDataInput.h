#pragma once
// A block of caller-owned bytes as a pipeline source: uploaded as the output
// texture, then pushed to the targets on processData (one pass queued at a
// time; extra requests are dropped).
#include "pix/PixOutput.h"
#include "platform/core/Semaphore.h"

namespace pix {

class PixRawDataInput : public PixOutput, public std::enable_shared_from_this<PixRawDataInput> {
 public:
  // BGRA unsigned bytes unless told otherwise. The bytes are read during the
  // call only.
  PixRawDataInput(const uint8_t* bytes, PixSize size, GLenum pixelFormat = plat::kGLBGRA,
                  GLenum pixelType = GL_UNSIGNED_BYTE);

  void uploadBytes(const uint8_t* bytes);
  void updateDataFromBytes(const uint8_t* bytes, PixSize size);
  void processData();
  PixSize outputImageSize() const { return uploadedImageSize_; }
  GLenum pixelFormat() const { return pixelFormat_; }
  void setPixelFormat(GLenum format) { pixelFormat_ = format; }
  GLenum pixelType() const { return pixelType_; }
  void setPixelType(GLenum type) { pixelType_ = type; }

 private:
  PixSize uploadedImageSize_;
  plat::Semaphore dataUpdateSemaphore_{1};
  GLenum pixelFormat_;
  GLenum pixelType_;
};

}  // namespace pix
