#pragma once
// Fades the picture towards `vignetteColor` with the distance from
// `vignetteCenter`: untouched within `vignetteStart`, fully coloured from
// `vignetteEnd` on, smooth between. The centre is in texture coordinates and
// not turned with the input. Alpha is kept.
#include "pix/PixFilter.h"

namespace pix {

class PixVignetteFilter : public PixFilter {
 public:
  PixVignetteFilter();

  PixPoint vignetteCenter() const { return vignetteCenter_; }
  void setVignetteCenter(PixPoint value);
  PixVector3 vignetteColor() const { return vignetteColor_; }
  void setVignetteColor(const PixVector3& value);
  float vignetteStart() const { return vignetteStart_; }
  void setVignetteStart(float value);
  float vignetteEnd() const { return vignetteEnd_; }
  void setVignetteEnd(float value);

 private:
  PixPoint vignetteCenter_{0.5f, 0.5f};
  PixVector3 vignetteColor_{0, 0, 0};
  float vignetteStart_ = 0.3f;
  float vignetteEnd_ = 0.75f;
  GLint vignetteCenterUniform_ = -1;
  GLint vignetteColorUniform_ = -1;
  GLint vignetteStartUniform_ = -1;
  GLint vignetteEndUniform_ = -1;
};

}  // namespace pix
