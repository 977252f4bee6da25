#pragma once
// Switches the texture bound to GL_TEXTURE_2D of the active unit to nearest
// filtering for the lifetime of the object, and puts its own filters back on
// destruction. A draw that maps output pixels one-to-one onto texel centres
// gets the same result either way; nearest is cheaper in a software
// rasteriser. With `active` false it does nothing. Runs with the context
// current; the texture must be bound to the active unit at construction.
#include <GLES2/gl2.h>

namespace plat {

class ScopedNearestSampling {
 public:
  ScopedNearestSampling(GLuint texture, bool active);
  ~ScopedNearestSampling();
  ScopedNearestSampling(const ScopedNearestSampling&) = delete;
  ScopedNearestSampling& operator=(const ScopedNearestSampling&) = delete;

 private:
  GLuint texture_ = 0;
  GLint unit_ = GL_TEXTURE0;
  GLint minFilter_ = GL_LINEAR;
  GLint magFilter_ = GL_LINEAR;
};

}  // namespace plat
