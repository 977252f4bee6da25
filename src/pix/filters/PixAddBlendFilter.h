#pragma once
// Adds the two inputs, saturating at the product of their alphas where
// the sum would pass it; alpha Oa + Ba - Oa*Ba.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixAddBlendFilter : public PixTwoInputFilter {
 public:
  PixAddBlendFilter();
};

}  // namespace pix
