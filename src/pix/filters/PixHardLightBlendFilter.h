#pragma once
// The overlay blend with the layers' roles swapped in the test: dark
// overlay channels (2o < Oa) multiply, light ones screen; opaque output.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixHardLightBlendFilter : public PixTwoInputFilter {
 public:
  PixHardLightBlendFilter();
};

}  // namespace pix
