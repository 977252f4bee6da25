#pragma once
// Multiplies the two inputs, each showing through the other's
// transparency: O*B + O*(1 - Ba) + B*(1 - Oa) on all four channels.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixMultiplyBlendFilter : public PixTwoInputFilter {
 public:
  PixMultiplyBlendFilter();
};

}  // namespace pix
