#pragma once
// The absolute difference of the two inputs' colours; alpha the first's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixDifferenceBlendFilter : public PixTwoInputFilter {
 public:
  PixDifferenceBlendFilter();
};

}  // namespace pix
