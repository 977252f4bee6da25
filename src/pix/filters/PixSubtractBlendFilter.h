#pragma once
// Subtracts the overlay from the base (clamped at black); alpha the
// base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixSubtractBlendFilter : public PixTwoInputFilter {
 public:
  PixSubtractBlendFilter();
};

}  // namespace pix
