#pragma once
// Reads a texture's RGBA bytes into memory through a framebuffer of its
// own, so the read does not depend on which framebuffer happens to be
// bound. Its framebuffer must go on the context queue (assign an empty
// one there). The buffer follows the size of each read (a frame of another size
// reallocates it), so a read never writes past it. Context queue only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pix/PixTypes.h"
#include "platform/gl/GlObject.h"

namespace pix {

class PixTextureReadBack {
 public:
  // Fills `bytes` with width x height x 4 bytes, rows from the bottom
  // (texture coordinate y = 0) up. A zero size leaves it empty.
  void read(GLuint texture, PixSize size, std::vector<uint8_t>& bytes);

 private:
  plat::GlFramebuffer framebuffer_;
};

}  // namespace pix
