#pragma once
// A running average over frames: each output is mix(frame, previous output,
// `filterStrength`). The dissolve feeds its own output back to its second
// input through a one-frame buffer; it does not wait for that input, so the
// first frame mixes with an empty texture.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixBuffer;
class PixDissolveBlendFilter;

class PixLowPassFilter : public PixFilterGroup {
 public:
  PixLowPassFilter();
  // Breaks the feedback loop, whose members hold each other as targets.
  ~PixLowPassFilter() override;

  float filterStrength() const;
  void setFilterStrength(float value);

 private:
  std::shared_ptr<PixDissolveBlendFilter> dissolveBlendFilter_;
  std::shared_ptr<PixBuffer> bufferFilter_;
};

}  // namespace pix
