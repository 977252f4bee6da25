#pragma once
// Lays the overlay over the base by the overlay's alpha: mix(B, O, Oa)
// on all four channels.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixSourceOverBlendFilter : public PixTwoInputFilter {
 public:
  PixSourceOverBlendFilter();
};

}  // namespace pix
