#pragma once
// The base's luminosity with the overlay's hue and saturation, by the
// overlay's alpha; alpha the base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixColorBlendFilter : public PixTwoInputFilter {
 public:
  PixColorBlendFilter();
};

}  // namespace pix
