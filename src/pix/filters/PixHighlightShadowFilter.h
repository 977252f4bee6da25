#pragma once
// Lifts shadows (`shadows` 0..1) and darkens highlights (`highlights` 1..0)
// by luminance, then rescales the colour to the new luminance. A black pixel
// (luminance 0) stays black rather than dividing by zero, and the curve
// exponents never divide by zero either.
#include "pix/PixFilter.h"

namespace pix {

class PixHighlightShadowFilter : public PixFilter {
 public:
  PixHighlightShadowFilter();

  float shadows() const { return shadows_; }
  void setShadows(float value);
  float highlights() const { return highlights_; }
  void setHighlights(float value);

 private:
  float shadows_ = 0.0f;
  float highlights_ = 1.0f;
  GLint shadowsUniform_ = -1;
  GLint highlightsUniform_ = -1;
};

}  // namespace pix
