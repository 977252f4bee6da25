/*
 * Attaches the texture to a framebuffer it owns and reads it back as tightly packed RGBA bytes.
 */
#include "pix/PixTextureReadBack.h"

namespace pix {

void PixTextureReadBack::read(GLuint texture, PixSize size, std::vector<uint8_t>& bytes) {
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  if (width <= 0 || height <= 0) {
    bytes.clear();
    return;
  }
  bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The framebuffer is made on the first read and reused afterwards. It stays bound when read
  // returns.
  if (!framebuffer_) framebuffer_ = plat::GlFramebuffer::make();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // Each row is width x 4 bytes, always a multiple of 4, so there is no row padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
}

}  // namespace pix
