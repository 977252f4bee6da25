#pragma once
// The local binary pattern of the red channel: bit k of the code is set
// when neighbour k (tr, t, tl, l, bl, b, br, r) is at least the pixel;
// grey = code / 255.
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

class PixLocalBinaryPatternFilter : public Pix3x3TextureSamplingFilter {
 public:
  PixLocalBinaryPatternFilter();
};

}  // namespace pix
