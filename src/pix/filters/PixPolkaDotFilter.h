#pragma once
// Pixellate cells drawn as round dots of the cell's colour on black: a dot's
// diameter is the cell width times `dotScaling`. The cell's alpha is kept.
#include "pix/filters/PixPixellateFilter.h"

namespace pix {

class PixPolkaDotFilter : public PixPixellateFilter {
 public:
  PixPolkaDotFilter();

  float dotScaling() const { return dotScaling_; }
  void setDotScaling(float value);

 private:
  float dotScaling_ = 0.9f;
  GLint dotScalingUniform_ = -1;
};

}  // namespace pix
