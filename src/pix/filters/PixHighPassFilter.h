#pragma once
// What changed: rgb = |frame - running average| (the low-pass filter's
// output at the same `filterStrength`), alpha the frame's.
#include <memory>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixDifferenceBlendFilter;
class PixLowPassFilter;

class PixHighPassFilter : public PixFilterGroup {
 public:
  PixHighPassFilter();

  float filterStrength() const;
  void setFilterStrength(float value);

 private:
  std::shared_ptr<PixLowPassFilter> lowPassFilter_;
  std::shared_ptr<PixDifferenceBlendFilter> differenceBlendFilter_;
};

}  // namespace pix
