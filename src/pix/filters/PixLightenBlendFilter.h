#pragma once
// Keeps the larger of the two inputs, channel by channel (alpha too).
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixLightenBlendFilter : public PixTwoInputFilter {
 public:
  PixLightenBlendFilter();
};

}  // namespace pix
