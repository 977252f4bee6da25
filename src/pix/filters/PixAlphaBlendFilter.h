#pragma once
// Lays input 1 over input 0: rgb = mix(first, second, second alpha * mix),
// alpha the first's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixAlphaBlendFilter : public PixTwoInputFilter {
 public:
  PixAlphaBlendFilter();

  float mix() const { return mix_; }
  void setMix(float value);

 private:
  float mix_ = 0.5f;
  GLint mixUniform_ = -1;
};

}  // namespace pix
