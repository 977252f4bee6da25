#pragma once
// Reads a colour-renderable texture back as RGBA rows, first row first (the
// texture's row 0, which the pipeline treats as the top of the picture).
// `framebuffer` is the caller's reusable read framebuffer: made on first use,
// then the texture is attached on every call, so a steady stream of reads
// makes no GL objects. Runs with the context current.
#include <GLES2/gl2.h>

#include <cstdint>

#include "platform/gl/GlObject.h"

namespace plat {

// Binds `framebuffer` with `texture` attached. False when that framebuffer
// is incomplete (a luminance texture, say): nothing can be read from it.
bool bindTextureForReading(GlFramebuffer& framebuffer, GLuint texture);

// Reads `width` x `height` RGBA pixels of the bound framebuffer.
void readBoundPixels(int width, int height, uint8_t* rgba);

}  // namespace plat
