#pragma once
// The Kuwahara filter with its radius fixed at 3, each sample read once:
// cheaper than the general filter at that radius.
#include "pix/PixFilter.h"

namespace pix {

class PixKuwaharaRadius3Filter : public PixFilter {
 public:
  PixKuwaharaRadius3Filter();
};

}  // namespace pix
