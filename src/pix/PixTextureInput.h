#pragma once
// An existing GL texture (owned by the caller, never deleted here) as a
// pipeline source.
#include "pix/PixOutput.h"

namespace pix {

class PixTextureInput : public PixOutput, public std::enable_shared_from_this<PixTextureInput> {
 public:
  PixTextureInput(GLuint texture, PixSize size);
  void processTextureWithFrameTime(const plat::MediaTime& frameTime);
  GLuint textureForOutput() override { return texture_; }

 private:
  GLuint texture_;  // the caller's
  PixSize textureSize_;
};

}  // namespace pix
