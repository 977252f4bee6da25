#pragma once
// Half-size output in which each pixel packs the red channel of the four
// input pixels around it: (upper-left, upper-right, lower-left,
// lower-right) into (r, g, b, a).
#include "pix/PixFilter.h"

namespace pix {

class PixColorPackingFilter : public PixFilter {
 public:
  PixColorPackingFilter();

  float texelWidth() const { return texelWidth_; }
  float texelHeight() const { return texelHeight_; }

  void setupFilterForSize(PixSize filterFrameSize) override;
  PixSize outputFrameSize() const override;
  PixSize sizeOfFBO() override;

 private:
  float texelWidth_ = 0, texelHeight_ = 0;
  GLint texelWidthUniform_ = -1, texelHeightUniform_ = -1;
};

}  // namespace pix
