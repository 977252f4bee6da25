#pragma once
// Draws a histogram texture (from the histogram filter) as a bar chart: each
// channel's bar rises from the bottom to its count, over a background colour.
#include "pix/PixFilter.h"

namespace pix {

class PixHistogramGenerator : public PixFilter {
 public:
  PixHistogramGenerator();

  void setBackgroundColorRed(float red, float green, float blue, float alpha);

 private:
  GLint backgroundColorUniform_ = -1;
};

}  // namespace pix
