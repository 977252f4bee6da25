#pragma once
// The four-colour CGA palette (black, white, cyan, magenta) on a coarse
// 200 x 320 grid: each cell takes the palette colour nearest to the sample at
// its corner.
#include "pix/PixFilter.h"

namespace pix {

class PixCGAColorspaceFilter : public PixFilter {
 public:
  PixCGAColorspaceFilter();
};

}  // namespace pix
