/*
 * Attaches the texture to the reused framebuffer and reads from it; the framebuffer stays bound
 * even when it is incomplete.
 */
#include "platform/gl/TextureReadback.h"

namespace plat {

bool bindTextureForReading(GlFramebuffer& framebuffer, GLuint texture) {
  if (texture == 0) return false;
  if (!framebuffer) framebuffer = GlFramebuffer::make();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void readBoundPixels(int width, int height, uint8_t* rgba) {
  // RGBA rows are width times four bytes, always a multiple of four, so an alignment of 4 packs
  // them with no padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace plat
