#pragma once
// The overlay's hue with the base's saturation and luminosity, by the
// overlay's alpha; alpha the base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixHueBlendFilter : public PixTwoInputFilter {
 public:
  PixHueBlendFilter();
};

}  // namespace pix
