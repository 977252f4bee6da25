#pragma once
// Counts the live GL objects of the current context, to show that a running
// pipeline makes no objects per frame. Probes names 1..limit with glIs*, so it
// is slow: benchmarks and tests only. Runs with the context current.
namespace plat {

struct GlObjectCensus {
  int textures = 0;
  int framebuffers = 0;
  int renderbuffers = 0;
  int programs = 0;
  int shaders = 0;

  static GlObjectCensus take(unsigned limit = 4096);
  int total() const { return textures + framebuffers + renderbuffers + programs + shaders; }
};

}  // namespace plat
