#pragma once
// Cross-fades input 0 into input 1: mix(first, second, `mix`) on all four
// channels.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixDissolveBlendFilter : public PixTwoInputFilter {
 public:
  PixDissolveBlendFilter();

  float mix() const { return mix_; }
  void setMix(float value);

 private:
  float mix_ = 0.5f;
  GLint mixUniform_ = -1;
};

}  // namespace pix
