#pragma once
// Texture uploads that accept BGRA data with RGBA storage, as the pipeline's
// texture options ask. GLES 2.0 itself rejects that pair (internal format and
// format must match), so these helpers either use GL_EXT_texture_format_BGRA8888
// for both formats or swap red and blue on the CPU into a reused scratch
// buffer. Call with a current context and the target texture bound to
// GL_TEXTURE_2D; they run on the caller's (context queue) thread.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace plat {

// The BGRA enumeration of the pipeline's texture options.
inline constexpr GLenum kGLBGRA = GL_BGRA_EXT;

// Whether the context takes BGRA data directly. Queried once per process.
bool bgraTexturesSupported();

// glTexImage2D at level 0. With `pixels` null only storage is made, as
// `internalFormat` asks (BGRA storage requests become RGBA storage). Every
// call makes new storage and is counted; refill existing storage with
// texSubImage2D. Code outside this folder calls glTexImage2D only through here.
void texImage2D(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void* pixels);

// glTexSubImage2D at level 0 over the whole `width` x `height` storage, with
// the same BGRA handling. Allocates nothing in GL.
void texSubImage2D(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels);

// The number of texImage2D calls so far in this process (any thread).
unsigned long textureStorageAllocations();

// Builds the mipmap levels of the bound GL_TEXTURE_2D from its level 0.
void generateMipmap();

}  // namespace plat
