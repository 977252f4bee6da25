#pragma once
// A pass-through filter that delays frames: a ring of `bufferSize` textures,
// oldest first. Each frame the targets get the oldest texture, then the new
// frame is drawn into the slot that becomes the newest; so the targets see
// the frame from `bufferSize` frames ago (an empty texture for the first
// ones). The low-pass filter feeds its own output back through one.
#include <deque>

#include "pix/PixFilter.h"
#include "platform/gl/GlObject.h"

namespace pix {

class PixBuffer : public PixFilter {
 public:
  PixBuffer();
  ~PixBuffer() override;

  unsigned bufferSize() const { return bufferSize_; }
  // 0 and the current size change nothing.
  void setBufferSize(unsigned size);
  size_t textureCount() const { return bufferedTextures_.size(); }

  GLuint textureForOutput() override;
  void prepareForImageCapture() override {}
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;

 private:
  // A texture of the framebuffer size with the output options, no contents.
  // Context queue, synchronously.
  plat::GlTexture generateTexture();

  std::deque<plat::GlTexture> bufferedTextures_;
  unsigned bufferSize_ = 1;
};

}  // namespace pix
