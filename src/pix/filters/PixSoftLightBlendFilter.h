#pragma once
// Lightens or darkens the base softly by the overlay, on all four
// channels; the base is divided by its own alpha, taken as 1 where the
// base is transparent.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixSoftLightBlendFilter : public PixTwoInputFilter {
 public:
  PixSoftLightBlendFilter();
};

}  // namespace pix
