#pragma once
// Keeps the darker of the two (each weighted by the other's alpha), plus
// what shows through the transparency of each; opaque output.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixDarkenBlendFilter : public PixTwoInputFilter {
 public:
  PixDarkenBlendFilter();
};

}  // namespace pix
