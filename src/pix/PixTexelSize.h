#pragma once
// The "texelWidth" / "texelHeight" uniforms shared by the neighbour-sampling
// filters: derived from the framebuffer size (swapped for quarter turns)
// until a caller sets either value, after which sizes no longer change them.
#include <memory>

#include "pix/PixTypes.h"

namespace pix {

class PixFilter;

class PixTexelSize {
 public:
  // Looks the two uniforms up in the filter's program (context queue).
  void lookUp(PixFilter& filter);
  void setupForSize(PixFilter& filter, PixSize size);
  float width() const { return width_; }
  float height() const { return height_; }
  void setWidth(PixFilter& filter, float width);
  void setHeight(PixFilter& filter, float height);

 private:
  float width_ = 0;
  float height_ = 0;
  GLint widthUniform_ = -1;
  GLint heightUniform_ = -1;
  bool hasOverriddenImageSizeFactor_ = false;
};

}  // namespace pix
