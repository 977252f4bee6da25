#pragma once
// Paints a Voronoi diagram with a picture's colours: input 0 is the
// picture, input 1 the diagram (as the jump-flooding filter makes it); each
// pixel takes the picture's colour at the seed its diagram pixel names. Set
// `sizeInPixels` to the diagram's size.
#include "pix/PixTwoInputFilter.h"

namespace pix {

class PixVoronoiConsumerFilter : public PixTwoInputFilter {
 public:
  PixVoronoiConsumerFilter();

  PixSize sizeInPixels() const { return sizeInPixels_; }
  // Logs and does not upload a size that is not a square of a power of two.
  void setSizeInPixels(PixSize size);

 private:
  PixSize sizeInPixels_;
  GLint sizeUniform_ = -1;
};

}  // namespace pix
