#pragma once
// An offscreen colour target for sinks that read their frames back: a
// framebuffer with an RGBA8 renderbuffer. Made on first bind, remade when the
// size changes. Context queue only.
#include <GLES2/gl2.h>

#include <cstdint>

#include "platform/gl/GlObject.h"

namespace pix {

class PixRenderTarget {
 public:
  // Binds the target of `width` x `height` with the viewport over it. An
  // incomplete framebuffer aborts with "Incomplete filter FBO: %d".
  void bind(int width, int height);
  void destroy();
  bool exists() const { return static_cast<bool>(framebuffer_); }
  // Reads the bound target's pixels as RGBA rows, row 0 first.
  void read(uint8_t* pixels) const;

 private:
  plat::GlFramebuffer framebuffer_;
  plat::GlRenderbuffer renderbuffer_;
  int width_ = 0, height_ = 0;
};

}  // namespace pix
