#pragma once
// Inverse multiply: 1 - (1 - O) * (1 - B) on all four channels.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixScreenBlendFilter : public PixTwoInputFilter {
 public:
  PixScreenBlendFilter();
};

}  // namespace pix
