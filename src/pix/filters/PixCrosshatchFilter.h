#pragma once
// An engraving: black diagonal lines on white, one more family of lines for
// each luminance band the pixel falls below (1.0, 0.75, 0.5, 0.3). Lines are
// `lineWidth` wide and `crossHatchSpacing` apart, in texture units. Opaque
// output.
#include "pix/PixFilter.h"

namespace pix {

class PixCrosshatchFilter : public PixFilter {
 public:
  PixCrosshatchFilter();

  float crossHatchSpacing() const { return crossHatchSpacing_; }
  // Values below one texel are raised to one texel.
  void setCrossHatchSpacing(float value);
  float lineWidth() const { return lineWidth_; }
  void setLineWidth(float value);

 private:
  float crossHatchSpacing_ = 0.03f;
  float lineWidth_ = 0.003f;
  GLint crossHatchSpacingUniform_ = -1;
  GLint lineWidthUniform_ = -1;
};

}  // namespace pix
