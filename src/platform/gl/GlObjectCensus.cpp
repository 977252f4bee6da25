/*
 * Probes every name from 1 to limit with each glIs* call and counts hits per kind, then adds the
 * process-wide texture storage count; objects named above limit are not counted.
 */
#include "platform/gl/GlObjectCensus.h"

#include <GLES2/gl2.h>

#include "platform/gl/TextureUpload.h"

namespace plat {

GlObjectCensus GlObjectCensus::take(unsigned limit) {
  GlObjectCensus census;
  for (GLuint name = 1; name <= limit; ++name) {
    if (glIsTexture(name)) ++census.textures;
    if (glIsFramebuffer(name)) ++census.framebuffers;
    if (glIsRenderbuffer(name)) ++census.renderbuffers;
    if (glIsProgram(name)) ++census.programs;
    if (glIsShader(name)) ++census.shaders;
  }
  census.textureStorageAllocations = plat::textureStorageAllocations();
  return census;
}

}  // namespace plat
