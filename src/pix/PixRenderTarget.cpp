/*
 * Owns one offscreen framebuffer backed by an RGBA8 renderbuffer. `bind` creates it lazily,
 * recreates it when the requested size changes, and sets the viewport. `read` copies its pixels
 * back as RGBA bytes.
 */
#include "pix/PixRenderTarget.h"

#include <GLES2/gl2ext.h>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace pix {

void PixRenderTarget::bind(int width, int height) {
  // A size change replaces the storage instead of resizing it in place.
  if (framebuffer_ && (width != width_ || height != height_)) destroy();
  if (!framebuffer_) {
    glActiveTexture(GL_TEXTURE1);
    framebuffer_ = plat::GlFramebuffer::make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    renderbuffer_ = plat::GlRenderbuffer::make();
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_.get());
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer raises an assertion, naming the status code.
    if (status != GL_FRAMEBUFFER_COMPLETE)
      plat::assertionFailed(plat::format("Incomplete filter FBO: %d", static_cast<int>(status)));
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  // Set on every bind, because other passes may have changed the viewport.
  glViewport(0, 0, width_, height_);
}

void PixRenderTarget::destroy() {
  framebuffer_.reset();
  renderbuffer_.reset();
}

void PixRenderTarget::read(uint8_t* pixels) const {
  // Each row is width*4 bytes, so an alignment of 4 adds no padding. The caller's buffer must hold
  // width*height*4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace pix
