#pragma once
// An existing GL texture (owned by the caller, never deleted here) as a
// pipeline source.
#include "pix/PixOutput.h"

namespace pix {

class PixTextureInput : public PixOutput, public std::enable_shared_from_this<PixTextureInput> {
 public:
  PixTextureInput(GLuint texture, PixSize size);
  ~PixTextureInput() override;
  void processTextureWithFrameTime(const plat::MediaTime& frameTime);

 private:
  PixSize textureSize_;
};

}  // namespace pix
