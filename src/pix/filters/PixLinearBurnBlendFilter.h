#pragma once
// Adds the two and subtracts white: clamp(b + o - 1, 0, 1); alpha the
// base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixLinearBurnBlendFilter : public PixTwoInputFilter {
 public:
  PixLinearBurnBlendFilter();
};

}  // namespace pix
