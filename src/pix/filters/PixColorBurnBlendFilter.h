#pragma once
// Darkens the base by the overlay: 1 - (1 - B) / O on all four channels.
// Where the overlay channel is 0 the burn is taken at its limit: black,
// or white where the base channel is white.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixColorBurnBlendFilter : public PixTwoInputFilter {
 public:
  PixColorBurnBlendFilter();
};

}  // namespace pix
