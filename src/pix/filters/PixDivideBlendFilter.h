#pragma once
// Divides the base by the overlay, saturating where the quotient passes
// the ratio of the alphas; alpha Oa + Ba - Oa*Ba. The ratios are compared
// by cross-multiplying, so a black or transparent overlay saturates
// instead of dividing by zero.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixDivideBlendFilter : public PixTwoInputFilter {
 public:
  PixDivideBlendFilter();
};

}  // namespace pix
