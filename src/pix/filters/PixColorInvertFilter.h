#pragma once
// Inverts red, green and blue; alpha is kept.
#include "pix/PixFilter.h"

namespace pix {

class PixColorInvertFilter : public PixFilter {
 public:
  PixColorInvertFilter();
};

}  // namespace pix
