#pragma once
// The overlay's saturation with the base's hue and luminosity, by the
// overlay's alpha; alpha the base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixSaturationBlendFilter : public PixTwoInputFilter {
 public:
  PixSaturationBlendFilter();
};

}  // namespace pix
