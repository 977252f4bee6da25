#pragma once
// Samples the picture on a coarse grid: every cell of `fractionalWidthOfAPixel`
// of the image width (square on screen through the aspect ratio) takes the
// colour at its centre. The head of a family whose members bring their own
// shader over the same cells.
#include <string>

#include "pix/filters/PixGeometryFilter.h"

namespace pix {

class PixPixellateFilter : public PixGeometryFilter {
 public:
  PixPixellateFilter();
  // The family's initialiser: `fragmentShader` uses "fractionalWidthOfPixel"
  // and "aspectRatio".
  explicit PixPixellateFilter(const std::string& fragmentShader);

  float fractionalWidthOfAPixel() const { return fractionalWidthOfAPixel_; }
  // Values below one texel are raised to one texel.
  void setFractionalWidthOfAPixel(float value);
  using PixGeometryFilter::aspectRatio;
  using PixGeometryFilter::setAspectRatio;

 private:
  float fractionalWidthOfAPixel_ = 0.05f;
  GLint fractionalWidthOfAPixelUniform_ = -1;
};

}  // namespace pix
