#pragma once
// The second framebuffer of a filter that renders several passes back and
// forth between it and its own framebuffer (Poisson blend, jump flooding).
// Owns the framebuffer and its texture; the texture is made once and keeps
// its name across sizes. Every call runs on the context queue, and the owner
// resets it there before it goes.
#include "pix/PixTypes.h"
#include "platform/gl/GlObject.h"

namespace pix {

class PixSecondFramebuffer {
 public:
  // Makes the framebuffer and, when missing, its texture with the options'
  // filtering and wrapping, gives the texture storage at `size` and leaves
  // the framebuffer bound. Stops at "Incomplete filter FBO: %d".
  void create(PixSize size, const PixTextureOptions& options);
  // Binds the framebuffer (made first when missing) with a viewport of `size`.
  void bind(PixSize size, const PixTextureOptions& options);
  void destroyFramebuffer() { framebuffer_.reset(); }
  void deleteTexture() { texture_.reset(); }
  bool hasFramebuffer() const { return static_cast<bool>(framebuffer_); }
  GLuint texture() const { return texture_.get(); }

  // Passes alternate: pass 0 and every even pass draw into the owner's own
  // framebuffer, odd passes into this one; each pass reads what the one
  // before it drew, and the output is what the last pass drew.
  static bool drawsPass(unsigned pass) { return pass % 2 == 1; }
  // The texture pass `pass` drew into, given the owner's own texture.
  GLuint textureOfPass(unsigned pass, GLuint own) const { return drawsPass(pass) ? texture() : own; }

 private:
  plat::GlFramebuffer framebuffer_;
  plat::GlTexture texture_;
};

}  // namespace pix
