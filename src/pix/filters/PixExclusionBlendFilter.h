#pragma once
// Like difference with less contrast: o*Ba + b*Oa - 2*o*b plus what
// shows through each layer's transparency; alpha the base's.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixExclusionBlendFilter : public PixTwoInputFilter {
 public:
  PixExclusionBlendFilter();
};

}  // namespace pix
