#pragma once
// The overlay's luminosity with the base's hue and saturation, by the
// overlay's alpha; alpha the base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixLuminosityBlendFilter : public PixTwoInputFilter {
 public:
  PixLuminosityBlendFilter();
};

}  // namespace pix
