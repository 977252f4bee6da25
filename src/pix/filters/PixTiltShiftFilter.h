#pragma once
// A miniature look: sharp in a horizontal band between `topFocusLevel` and
// `bottomFocusLevel` (texture coordinates), blurred above and below it with a
// fall-off of `focusFallOffRate`.
#include "pix/filters/PixBlurMaskGroup.h"

namespace pix {

class PixTiltShiftFilter : public PixBlurMaskGroup {
 public:
  PixTiltShiftFilter();

  float topFocusLevel() const { return topFocusLevel_; }
  void setTopFocusLevel(float value);
  float bottomFocusLevel() const { return bottomFocusLevel_; }
  void setBottomFocusLevel(float value);
  float focusFallOffRate() const { return focusFallOffRate_; }
  void setFocusFallOffRate(float value);

 private:
  float topFocusLevel_ = 0.4f, bottomFocusLevel_ = 0.6f, focusFallOffRate_ = 0.2f;
};

}  // namespace pix
