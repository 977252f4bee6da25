#pragma once
// The colour-matrix filter with the fixed sepia matrix.
#include "pix/PixColorMatrixFilter.h"

namespace pix {

class PixSepiaFilter : public PixColorMatrixFilter {
 public:
  PixSepiaFilter();
  static PixMatrix4x4 sepiaMatrix();
};

}  // namespace pix
