#pragma once
// Maps luminance onto a gradient from `firstColor` (dark) to `secondColor`
// (light).
#include "pix/PixFilter.h"

namespace pix {

class PixFalseColorFilter : public PixFilter {
 public:
  PixFalseColorFilter();

  const PixVector4& firstColor() const { return firstColor_; }
  void setFirstColor(const PixVector4& color);
  const PixVector4& secondColor() const { return secondColor_; }
  void setSecondColor(const PixVector4& color);
  // Upload only; the getters keep the stored values.
  void setFirstColorRed(float red, float green, float blue);
  void setSecondColorRed(float red, float green, float blue);

 private:
  PixVector4 firstColor_{0.0f, 0.0f, 0.5f, 1.0f};
  PixVector4 secondColor_{1.0f, 0.0f, 0.0f, 1.0f};
  GLint firstColorUniform_ = -1;
  GLint secondColorUniform_ = -1;
};

}  // namespace pix
