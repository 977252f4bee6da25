/*
 * Creates and binds the spare framebuffer on demand; the texture survives framebuffer re-creation.
 */
#include "pix/filters/PixSecondFramebuffer.h"

#include "pix/PixFilter.h"

namespace pix {

void PixSecondFramebuffer::create(PixSize size, const PixTextureOptions& options) {
  glActiveTexture(GL_TEXTURE1);
  framebuffer_ = plat::GlFramebuffer::make();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  // Filtering and wrapping are set only on a new texture, so later option changes need
  // deleteTexture first.
  if (!texture_) {
    texture_ = plat::GlTexture::make();
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(options.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(options.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(options.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(options.wrapT));
  }
  // Storage is given on every call, so a kept texture follows the new size.
  PixFilter::attachTextureStorage(texture_.get(), size, options);
}

void PixSecondFramebuffer::bind(PixSize size, const PixTextureOptions& options) {
  if (!framebuffer_) create(size, options);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  // Sizes are truncated to GLsizei: 640.7 x 480.0 gives a 640 x 480 viewport.
  glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
}

}  // namespace pix
