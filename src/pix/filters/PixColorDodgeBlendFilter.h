#pragma once
// Brightens the base by the overlay, with the overlay's alpha as
// coverage; the quotient is held below 1 so white overlays saturate
// instead of dividing by zero. Opaque output.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixColorDodgeBlendFilter : public PixTwoInputFilter {
 public:
  PixColorDodgeBlendFilter();
};

}  // namespace pix
