#pragma once
// The Laplacian (0.5, 1, 0.5), (1, -6, 1), (0.5, 1, 0.5), shifted up by 0.5
// so that flat areas come out mid-grey.
#include "pix/filters/Pix3x3ConvolutionFilter.h"

namespace pix {

class PixLaplacianFilter : public Pix3x3ConvolutionFilter {
 public:
  PixLaplacianFilter();
};

}  // namespace pix
