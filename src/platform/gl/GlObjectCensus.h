#pragma once
// Counts the live GL objects of the current context, to show that a running
// pipeline makes no objects per frame. Probes names 1..limit with glIs*, so it
// is slow: benchmarks and tests only. Runs with the context current.
// Storage made again for an existing texture (glTexImage2D) costs much as a
// new texture does but leaves the object count alone; the census also takes
// the running count of such allocations (see TextureUpload.h).
namespace plat {

struct GlObjectCensus {
  int textures = 0;
  int framebuffers = 0;
  int renderbuffers = 0;
  int programs = 0;
  int shaders = 0;
  // Texture storage allocations made so far in this process.
  unsigned long textureStorageAllocations = 0;

  static GlObjectCensus take(unsigned limit = 4096);
  int total() const { return textures + framebuffers + renderbuffers + programs + shaders; }
};

}  // namespace plat
