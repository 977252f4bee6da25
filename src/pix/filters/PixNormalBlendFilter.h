#pragma once
// Lays the overlay over the base with straight alpha: a = Oa + Ba*(1 - Oa),
// rgb = (o*Oa + b*Ba*(1 - Oa)) / a; where both are transparent the
// division is by 1.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixNormalBlendFilter : public PixTwoInputFilter {
 public:
  PixNormalBlendFilter();
};

}  // namespace pix
