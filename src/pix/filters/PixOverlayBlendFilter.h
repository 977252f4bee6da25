#pragma once
// Multiplies dark base channels (2b < Ba) and screens light ones, with
// the overlay as the blend layer; opaque output.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixOverlayBlendFilter : public PixTwoInputFilter {
 public:
  PixOverlayBlendFilter();
};

}  // namespace pix
