#pragma once
// A filter with three input textures (indices 0, 1, 2); renders once all
// three have a frame, or when a moving picture meets a still one on the
// input its rule compares with. The rendered frame carries the time of the
// frame that completed it.
#include "pix/PixTwoInputFilter.h"

namespace pix {

extern const char* const kPixThreeInputTextureVertexShaderString;

class PixThreeInputFilter : public PixTwoInputFilter {
 public:
  explicit PixThreeInputFilter(const std::string& fragmentShader);
  PixThreeInputFilter(const std::string& vertexShader, const std::string& fragmentShader);

  void disableThirdFrameCheck() { slots_[2].frameCheckDisabled = true; }

 protected:
  plat::MediaTime frameTimeToPassOn(const plat::MediaTime& frameTime) const override { return frameTime; }
};

}  // namespace pix
