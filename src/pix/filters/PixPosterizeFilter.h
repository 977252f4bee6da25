#pragma once
// Reduces each component (alpha included) to `colorLevels` + 1 steps:
// floor(x * levels + 0.5) / levels. Zero levels would divide by zero; the
// shader then gets one level (the getter still returns what was set).
#include "pix/PixFilter.h"

namespace pix {

class PixPosterizeFilter : public PixFilter {
 public:
  PixPosterizeFilter();

  unsigned colorLevels() const { return colorLevels_; }
  void setColorLevels(unsigned levels);

 private:
  unsigned colorLevels_ = 10;
  GLint colorLevelsUniform_ = -1;
};

}  // namespace pix
